// The page at rest: what runs while nothing changes (the start-up notice,
// the desktop's prompt with its cursor blinking), in the page and in the
// whole browser; the blink the compositor draws, standing still where less
// motion is asked for or the page does not have the focus.
import {
  atDesktop, browserName, browserTimes, check, countCallbacks, cpuBetween, figure, idle, stats, timeZone, url,
} from './harness.mjs';

// The cursor's and the blink layer's animations as the page runs them.
const blinkState = (page) => page.evaluate(() => {
  const of = (id) => {
    const element = document.getElementById(id);
    const running = element.getAnimations().filter((a) => a.playState === 'running');
    return { running: running.map((a) => a.animationName).join(' '), length: running.length ? Number(running[0].effect.getTiming().duration) : 0,
             opacity: getComputedStyle(element).opacity, shown: getComputedStyle(element).display !== 'none' };
  };
  return { cursor: of('cursor'), blink: of('blink') };
});
const blur = (page, on) => page.evaluate((away) => window.dispatchEvent(new Event(away ? 'blur' : 'focus')), on);

// Main-thread work (Chromium's performance metrics), the page's timer and
// frame callbacks and its pictures over `seconds` at rest.
async function restFigures(page, context, where, seconds) {
  const cdp = context.newCDPSession ? await context.newCDPSession(page) : null;
  const metrics = async () => {
    if (!cdp) return {};
    return Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  };
  if (cdp) await cdp.send('Performance.enable');
  const read = async () => ({ ...(await metrics()), callbacks: await page.evaluate(() => window.__callbacks.ran),
                              draws: (await stats(page)).draws });
  const before = await read();
  await page.waitForTimeout(seconds * 1000);
  const after = await read();
  figure(`idle at ${where}: timer and frame callbacks in ${seconds} s`, after.callbacks - before.callbacks, '', 0);
  check(`idle at ${where}: nothing drawn on the canvases in ${seconds} s`, after.draws === before.draws,
        `${after.draws - before.draws} draws`);
  if (cdp) {
    figure(`idle at ${where}: main-thread work a second`, 1000 * (after.TaskDuration - before.TaskDuration) / seconds, 'ms/s', 2, true, false);
    figure(`idle at ${where}: style recalculations a second`, (after.RecalcStyleCount - before.RecalcStyleCount) / seconds, '/s', 1);
    await cdp.detach();
  }
}

// The start-up notice blinks nothing and has no cursor; at the desktop's
// prompt the cursor blinks by the compositor alone (7.5 changes a second in
// mode 12), and stands still while the page does not have the focus.
async function atRest(browser) {
  const live = await browser.newContext({ timezoneId: timeZone });
  const page = await live.newPage();
  await page.addInitScript(countCallbacks);
  await page.goto(url);
  await idle(page);
  await page.waitForTimeout(1500);  // the worker registered and its files fetched
  await restFigures(page, live, 'the notice', 3);
  await page.keyboard.press('Shift');
  await idle(page);
  const moving = await blinkState(page);
  check('at the prompt the cursor blinks by a CSS animation of 16 frames at 60 a second; the blink layer stands hidden',
        moving.cursor.running === 'cursor-blink' && Math.abs(moving.cursor.length - 16000 / 60) < 0.5 && moving.blink.running === '' &&
        moving.blink.opacity === '0', JSON.stringify(moving));
  await restFigures(page, live, 'a prompt', 10);
  await blur(page, true);
  const still = await blinkState(page);
  check('the page without the focus: the cursor stands, shown; nothing runs',
        still.cursor.running === '' && still.cursor.opacity === '1' && still.cursor.shown, JSON.stringify(still));
  await restFigures(page, live, 'a prompt, the page without the focus', 3);
  await blur(page, false);
  check('the focus back: the cursor blinks again', (await blinkState(page)).cursor.running === 'cursor-blink');
  await live.close();
  if (browserName !== 'Chromium') return;

  // Less motion asked for: the cursor steady from the start.
  const { context, page: calm } = await atDesktop(browser, { reducedMotion: 'reduce' });
  const reduced = await blinkState(calm);
  check('prefers-reduced-motion: the cursor stands, shown, and the blink layer hidden (blinking text shown)',
        reduced.cursor.running === '' && reduced.cursor.opacity === '1' && reduced.cursor.shown && reduced.blink.opacity === '0' &&
        reduced.blink.running === '', JSON.stringify(reduced));
  await context.close();
}

// The whole browser at rest (Chromium): its processes' CPU over 30 s with
// one page open, for the desktop's prompt (the cursor blinking), the same
// prompt while the page does not have the focus, a page that blinks one
// 8 x 16 cell by a CSS steps() opacity animation at the cursor's rate (7.5
// changes a second), the start-up notice and about:blank. The goals (the
// prompt at most 1.2 times the one-cell page; the notice, and the prompt
// without the focus, at most about:blank and half a point) are printed,
// not gated: the machine's load moves these figures.
const referenceCell = `<style>
  div { width: 8px; height: 2px; margin-top: 14px; background: #aaa; will-change: opacity;
        animation: blink ${16000 / 60}ms step-end infinite; }
  @keyframes blink { 0% { opacity: 1; } 50%, 100% { opacity: 0; } }
</style><div></div>`;
async function idleCpu(browser) {
  const seconds = Number(process.env.NUVO_IDLE_SECONDS || 30);
  const measure = async (page) => {
    await page.waitForTimeout(1000);
    const before = browserTimes();
    await page.waitForTimeout(seconds * 1000);
    return 100 * cpuBetween(before, browserTimes()) / seconds;
  };
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 } });
  const one = async (load) => {
    const page = await context.newPage();
    await load(page);
    const cpu = await measure(page);
    return { page, cpu };
  };
  const blank = await one((page) => page.goto('about:blank'));
  await blank.page.close();
  const cell = await one((page) => page.setContent(referenceCell));
  await cell.page.close();
  const notice = await one(async (page) => {
    await page.goto(url);
    await idle(page);
  });
  await notice.page.keyboard.press('Shift');
  await idle(notice.page);
  const prompt = { cpu: await measure(notice.page) };
  await blur(notice.page, true);
  const away = { cpu: await measure(notice.page) };
  const audio = await stats(notice.page);
  await notice.page.close();
  await context.close();
  figure(`idle ${seconds} s, whole browser: at the notice (about:blank: ${blank.cpu.toFixed(2)} %)`, notice.cpu, '% core',
         blank.cpu + 0.5, true, false);
  figure(`idle ${seconds} s, whole browser: at the prompt (one CSS cell at its rate: ${cell.cpu.toFixed(2)} %)`, prompt.cpu,
         '% core', 1.2 * cell.cpu, true, false);
  figure(`idle ${seconds} s, whole browser: at the prompt, unfocused (about:blank + 0.5)`, away.cpu, '% core',
         blank.cpu + 0.5, true, false);
  check('idle: no audio context before any beep', audio.audio === 'none', audio.audio);
}

export const parts = [
  { name: 'the page at rest', run: atRest },
  { name: 'the browser at rest', run: idleCpu, browsers: ['Chromium'] },
];
