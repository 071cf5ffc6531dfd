// The page at rest: what runs while nothing changes (the start-up notice,
// the desktop's prompt with its cursor blinking), in the page and in the
// whole browser.
import {
  browserCpu, browserTimes, check, countCallbacks, cpuBetween, figure, idle, stats, timeZone, url,
} from './harness.mjs';

// Idle at the desktop's prompt for 10 s, only the cursor blinking: the
// page's timer and frame callbacks a second, and in Chromium the
// main-thread work and style recalculations (the performance metrics) and
// the CPU of the browser's processes.
async function idleFigures(page, context) {
  const seconds = 10;
  const cdp = context.newCDPSession ? await context.newCDPSession(page) : null;
  const metrics = async () => {
    if (!cdp) return {};
    return Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  };
  if (cdp) await cdp.send('Performance.enable');
  const before = { ...(await metrics()), callbacks: await page.evaluate(() => window.__callbacks.ran),
                   draws: (await stats(page)).draws, cpu: browserCpu() };
  await page.waitForTimeout(seconds * 1000);
  const after = { ...(await metrics()), callbacks: await page.evaluate(() => window.__callbacks.ran),
                  draws: (await stats(page)).draws, cpu: browserCpu() };
  figure('idle at a prompt: tasks (timer and frame callbacks) a second', (after.callbacks - before.callbacks) / seconds, '/s', 10);
  check('idle at a prompt: nothing drawn', after.draws === before.draws);
  if (cdp) {
    figure('idle at a prompt: main-thread work a second', 1000 * (after.TaskDuration - before.TaskDuration) / seconds, 'ms/s', 2, true, false);
    figure('idle at a prompt: style recalculations a second', (after.RecalcStyleCount - before.RecalcStyleCount) / seconds, '/s', 10);
    await cdp.detach();
  }
}

// The whole browser at rest (Chromium): its processes' CPU over 30 s with
// one page open, for the desktop's prompt (the cursor blinking), a page
// that blinks one cell by a timer as the card's cursor blinks, the start-up
// notice and about:blank. The goals (the prompt at most 1.2 times the
// one-cell page, the notice at most 1.2 times about:blank) are printed, not
// gated: the machine's load moves these figures.
const referenceCell = `<canvas width="8" height="16"></canvas><script>
  const c = document.querySelector('canvas').getContext('2d');
  let on = false;
  (function blink() { on = !on; c.fillStyle = on ? '#aaa' : '#000'; c.fillRect(0, 14, 8, 2); setTimeout(blink, 8000 / 70); })();
</script>`;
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
  const audio = await stats(notice.page);
  await notice.page.close();
  await context.close();
  figure(`idle ${seconds} s, whole browser: at the notice (about:blank: ${blank.cpu.toFixed(2)} %)`, notice.cpu, '% core',
         1.2 * blank.cpu, true, false);
  figure(`idle ${seconds} s, whole browser: at the prompt (one cell blinking by a timer: ${cell.cpu.toFixed(2)} %)`, prompt.cpu,
         '% core', 1.2 * cell.cpu, true, false);
  check('idle: no audio context before any beep', audio.audio === 'none', audio.audio);
}

// The start-up notice blinks nothing and has no cursor: nothing at all
// runs; then the desktop's prompt.
async function atRest(browser) {
  const live = await browser.newContext({ timezoneId: timeZone });
  const page = await live.newPage();
  await page.addInitScript(countCallbacks);
  await page.goto(url);
  await idle(page);
  const still = await page.evaluate(() => window.__callbacks.ran);
  await page.waitForTimeout(2000);
  figure('idle at the notice (nothing blinks): callbacks in 2 s', (await page.evaluate(() => window.__callbacks.ran)) - still, '', 0);
  await page.keyboard.press('Shift');
  await idle(page);
  await idleFigures(page, live);
  await live.close();
}

export const parts = [
  { name: 'the page at rest', run: atRest },
  { name: 'the browser at rest', run: idleCpu, browsers: ['Chromium'] },
];
