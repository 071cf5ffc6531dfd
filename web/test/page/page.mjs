// Runs of the program (web/page/page.js, program.js, from-file.js): the
// typed journey from the start-up notice through the Clock, a timed notice,
// the break report and "Start again", the deep chain to its cap, a run
// ended by Enter; the Clock in real time and a tab shown again; the
// sentences of a browser without JavaScript Promise Integration, of a page
// without JavaScript and of one opened from a file.
import { resolve } from 'node:path';
import {
  browserName, check, dispatch, figure, idle, same, sceneTime, shown, siteDir, stats, timeZone, type, url,
} from '../harness.mjs';

async function journeys(browser) {
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => check('no error on the page', false, e.message));
  await page.clock.setFixedTime(sceneTime);

  // --- start-up notice, then a lone Shift to the desktop ---------------------------
  await page.goto(url);
  await idle(page);
  let start = await stats(page);
  if (browserName === 'Firefox') {
    // Firefox's first page of a fresh profile pays for setting the profile up:
    // the figure is taken on a reload, as a returning visitor sees it.
    await page.reload();
    await idle(page);
    start = await stats(page);
  }
  figure(`splash visible after navigation${browserName === 'Firefox' ? ' (reload)' : ''}`, start.firstWait, 'ms', 150, true, false);
  check('the picture has the focus', await page.evaluate(() => document.activeElement.id === 'frame'));
  await same(page, 'splash', 'start-up notice');
  await page.keyboard.press('Shift');
  await idle(page);
  await same(page, 'desktop', 'a lone Shift ended the notice and buffered nothing');

  // --- key to redrawn canvas -------------------------------------------------------------
  await page.evaluate(() => document.addEventListener('keydown', () => { window.__keyAt = performance.now(); }, true));
  const delays = [];
  for (const key of ['x', 'Backspace', 'y', 'Backspace', 'z', 'Backspace']) {
    await page.keyboard.press(key);
    await idle(page);
    delays.push(await page.evaluate(() => window.nuvoStats.lastDraw - window.__keyAt));
  }
  figure('key to redrawn canvas, slowest of 6', Math.max(...delays), 'ms', 16, true, false);

  // --- Applications, Clock, Alt+1, back ----------------------------------------------
  await type(page, 'a\r');
  await page.keyboard.press('c');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(300);
  check('the Clock runs (no prompt waiting)', !(await stats(page)).idle);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Digit1');
  await page.keyboard.up('Alt');
  await idle(page);
  await type(page, 'b\r');
  await same(page, 'desktop', 'Clock left with Alt+1, then b: the desktop again');

  // --- a 2-second notice ---------------------------------------------------------------------
  await type(page, 'f\r');
  await type(page, 'f\r');
  await type(page, 'x');
  await page.evaluate(() => { window.__enterAt = 0; document.addEventListener('keydown', (e) => { if (e.key === 'Enter') window.__enterAt = performance.now(); }, true); });
  await page.keyboard.press('Enter');
  await idle(page);
  const notice = await page.evaluate(() => window.nuvoStats.lastDraw - window.__enterAt);
  // 36 ticks of the PC timer; a wait never ends early, and may end late.
  check('"FILE NOT FOUND" stays no less than 36 ticks', notice >= 1975, `${notice.toFixed(1)} ms`);
  figure('"FILE NOT FOUND" stays 36 ticks (1977 ms): late by', notice - 1977.4, 'ms', 100);
  await same(page, 'desktop', 'after the notice, a new desktop');

  // --- the break report ends the first run; the button starts another ------------
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await idle(page);
  await page.waitForTimeout(300);
  await page.keyboard.press('k');
  await page.waitForFunction(() => window.nuvoStats.ended);
  check('Ctrl+C: the break report, then status 0', (await stats(page)).status === 0);
  check('the end line gives the status', (await page.textContent('#status')).includes('status 0'));
  const blank = await shown(page);
  check('the screen is blank after the end', blank.rgba.every((v, i) => i % 4 === 3 || v === 0));
  await page.click('#again');
  await idle(page);
  check('"Start again" started a second run without a reload', (await stats(page)).runs === 2);
  await same(page, 'splash', 'the second run');
  await page.keyboard.press('Shift');
  await idle(page);

  // --- the deep chain to its cap -------------------------------------------------------
  // 2,048 times Options, Reload: the report comes after the last only if
  // no key was lost on the way.
  const chainStart = Date.now();
  for (let done = 0; done < 2047;) {
    const pairs = Math.min(400, 2047 - done);
    await dispatch(page, 'i\rl\r'.repeat(pairs));
    await idle(page);
    done += pairs;
  }
  await dispatch(page, 'i\r');
  await idle(page);
  await same(page, 'out-of-stack', `4096 activations, then the report (${Date.now() - chainStart} ms)`);
  await page.keyboard.press('k');
  await page.waitForFunction(() => window.nuvoStats.ended);
  const ended = await stats(page);
  check('the report ends the run with status 255', ended.status === 255, String(ended.status));
  check('the end line gives the status 255', (await page.textContent('#status')).includes('status 255'));

  // --- Enter starts again; Enter alone at the first desktop ends normally -----------
  await page.keyboard.press('Enter');
  await idle(page);
  check('Enter started a third run', (await stats(page)).runs === 3);
  await page.keyboard.press('Shift');
  await idle(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.nuvoStats.ended);
  check('Enter alone at the first desktop ends with status 0', (await stats(page)).status === 0);
  await context.close();
}

// The running Clock in real time (no clock of the test's), and a tab shown
// again.
async function clockInRealTime(browser) {
  const live = await browser.newContext({ timezoneId: timeZone });
  const clockPage = await live.newPage();
  await clockPage.goto(url);
  await idle(clockPage);
  await clockPage.keyboard.press('Shift');
  await idle(clockPage);
  await type(clockPage, 'a\r');
  await clockPage.keyboard.press('c');
  await clockPage.keyboard.press('Enter');
  await clockPage.waitForTimeout(1200);
  const f0 = (await stats(clockPage)).frames;
  await clockPage.waitForTimeout(4000);
  const perSecond = ((await stats(clockPage)).frames - f0) / 4;
  figure('Clock: redraws a second', Math.abs(perSecond - 1), 'off 1/s', 0.26);
  // A tab shown again looks at the clock at once, not when its throttled
  // timer fires: the page ends the wait in progress when it becomes visible.
  const woken = await clockPage.evaluate(async () => {
    const frames = window.nuvoStats.frames;
    while (window.nuvoStats.frames === frames) await new Promise((resolve) => setTimeout(resolve, 5));
    const waits = window.nuvoStats.waits;
    document.dispatchEvent(new Event('visibilitychange'));  // the tab is visible
    await new Promise((resolve) => setTimeout(resolve, 30));
    return window.nuvoStats.waits - waits;
  });
  check('the Clock looks at the time at once when the tab is shown again', woken >= 1, `${woken} waits ended`);
  const hour = await clockPage.evaluate(() => new Date().getHours());
  check('the browser clock is in the time zone the test set', hour === Number(new Date().toLocaleString('en-GB', { timeZone, hour: '2-digit' })));
  await live.close();
}

// Where the page cannot run the program, it says why in one sentence.
async function sentences(browser) {
  const old = await browser.newContext();
  const oldPage = await old.newPage();
  await oldPage.addInitScript(() => { delete WebAssembly.Suspending; });
  await oldPage.goto(url);
  const sentence = await oldPage.textContent('#unsupported');
  check('without WebAssembly.Suspending the page says why in one sentence', /cannot run in this browser/.test(sentence || ''),
        sentence || 'nothing');
  await old.close();
  if (browserName !== 'Chromium') return;

  const bare = await browser.newContext({ javaScriptEnabled: false });
  const noScript = await bare.newPage();
  await noScript.goto(url);
  check('without JavaScript the page says so', /needs JavaScript/.test(await noScript.textContent('noscript, .note')));
  await bare.close();

  const local = await browser.newContext();
  const filePage = await local.newPage();
  await filePage.goto('file://' + resolve(siteDir, 'index.html'));
  await filePage.waitForSelector('#unsupported', { timeout: 10000 });
  const fromFile = await filePage.textContent('#unsupported');
  check('opened from a file: a sentence that says to serve the folder', fromFile.includes('./build.sh serve'), fromFile);
  await local.close();
}

export const parts = [
  { name: 'the journeys', run: journeys },
  { name: 'the Clock in real time', run: clockInRealTime },
  { name: 'the sentences', run: sentences },
];
