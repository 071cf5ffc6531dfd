// The web page in real browsers (Debian's Chromium through playwright-core,
// Debian's Firefox ESR through puppeteer-core when it is installed): the
// journeys a person takes, each picture compared pixel for pixel with the
// picture tool's PNG of the same scene, and the figures printed beside their
// goals.
//
//   node browser_test.mjs SITE_DIR PICTURES_DIR
//
// PICTURES_DIR holds the tool's PNGs of the scenes splash, desktop,
// desktop-heart, out-of-stack, break, icon-192 and icon-512. The test serves
// SITE_DIR itself on 127.0.0.1 with a careful host's headers (and a second
// build it makes from SITE_DIR/../page-files), and stops the server at the
// end; it sets the browser's time zone and clock. Exit status 0 when every
// check and gating figure passed. The devices' screenshots go to
// NUVO_OUTPUT (SITE_DIR/../browser-test). With NUVO_SHOTS=DIR the
// window-size journeys leave their screenshots in DIR;
// NUVO_PHONE_PICTURE=FILE keeps the phone's window with the File menu open;
// NUVO_IDLE_SECONDS sets the idle measures' length (30);
// NUVO_PARTS=name,... runs only the parts named.
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { execFileSync, spawn } from 'node:child_process';
import { appendFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { basename, dirname, extname, join, normalize, resolve } from 'node:path';
import { readPng } from './png.mjs';

const [siteDir, picturesDir] = process.argv.slice(2);
if (!siteDir || !picturesDir) {
  console.error('usage: node browser_test.mjs SITE_DIR PICTURES_DIR');
  process.exit(2);
}
const chromiumPath = process.env.NUVO_CHROMIUM || '/usr/bin/chromium';
const firefoxPath = process.env.NUVO_FIREFOX || '/usr/bin/firefox-esr';
// The picture tool's scenes are at 13:45:07 on 9 May 2024, local time.
const timeZone = 'America/New_York';
const sceneTime = new Date('2024-05-09T13:45:07-04:00');

// --- checks and figures -----------------------------------------------------------
const failures = [];
const figures = [];
let browserName = '';
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${browserName}: ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures.push(`${browserName}: ${what}`);
}
// A figure that is not a gate is printed beside its goal (marked ~ when it
// misses it) without failing the run: for what the machine, not the page,
// decides, and for every time measured (a busy machine makes any page slow).
function figure(what, measured, unit, goal, atMost = true, gate = true) {
  const ok = atMost ? measured <= goal : measured >= goal;
  figures.push({ what: `${browserName}: ${what}`, measured, unit, goal, ok, atMost, gate });
  if (!ok && gate) failures.push(`${browserName}: ${what}`);
}

// --- a static server, as a careful host would be -------------------------------
// The headers of ./build.sh serve (tools/serve.py): the page's policy with
// frame-ancestors 'none', nosniff, a year's cache lifetime for the files
// named by their content hash and none for index.html and the worker. The
// folder it serves can change between visits (a new build).
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const hashedName = /^[\w-]+\.[0-9a-f]{12}\.[\w.]+$/;
let served = siteDir;
const requested = [];  // the paths asked of the server, in order
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
  requested.push(path);
  const file = join(served, path === '' ? 'index.html' : path);
  try {
    const body = readFileSync(file);
    const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(readFileSync(join(served, 'index.html'), 'utf8'));
    response.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Security-Policy': `${policy ? policy[1] : "default-src 'self'"}; frame-ancestors 'none'`,
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': hashedName.test(basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache',
    });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// Counts every timer and animation-frame callback the page runs.
function countCallbacks() {
  const counts = window.__callbacks = { ran: 0 };
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      return original.call(window, function (...args) { counts.ran++; return callback.apply(this, args); }, ...rest);
    };
  }
}

const picture = (name) => readPng(readFileSync(join(picturesDir, name + '.png')));

// What the program drew: the picture (as the program drew it, before the page
// enlarges it) with the cursor's cell over it.
async function shown(page) {
  const data = await page.evaluate(() => {
    const source = window.nuvoSources.picture;
    const pixels = source.getContext('2d').getImageData(0, 0, source.width, source.height);
    const c = window.nuvoStats.cursor;
    if (c) {
      const cell = window.nuvoSources.cursor.getContext('2d').getImageData(0, 0, c.w, c.h);
      for (let y = 0; y < c.h; y++) {
        for (let x = 0; x < c.w * 4; x++) pixels.data[((c.y + y) * source.width + c.x) * 4 + x] = cell.data[y * c.w * 4 + x];
      }
    }
    let text = '';
    for (let i = 0; i < pixels.data.length; i += 1) text += String.fromCharCode(pixels.data[i]);
    return { width: source.width, height: source.height, pixels: btoa(text) };
  });
  return { width: data.width, height: data.height, rgba: Buffer.from(data.pixels, 'base64') };
}

async function same(page, name, what) {
  const want = picture(name);
  const got = await shown(page);
  let differ = 0;
  let first = '';
  if (got.width === want.width && got.height === want.height) {
    for (let i = 0; i < want.rgba.length; i += 4) {
      if (got.rgba[i] !== want.rgba[i] || got.rgba[i + 1] !== want.rgba[i + 1] || got.rgba[i + 2] !== want.rgba[i + 2]) {
        if (!differ++) first = ` (the first at x ${(i / 4) % got.width}, y ${Math.floor(i / 4 / got.width)})`;
      }
    }
  }
  check(`${what}: the canvas is the picture tool's ${name}.png`,
        got.width === want.width && got.height === want.height && differ === 0,
        `${got.width} x ${got.height}, ${differ} pixels differ${first}`);
}

const idle = (page) => page.waitForFunction(() => window.nuvoStats.idle, null, { timeout: 20000 });
const stats = (page) => page.evaluate(() => ({ ...window.nuvoStats }));
async function type(page, text) {
  for (const ch of text) await page.keyboard.press({ '\r': 'Enter', '\b': 'Backspace' }[ch] || ch);
  await idle(page);
}

// Keys dispatched straight into the page, for the thousands of the deep chain.
async function dispatch(page, text) {
  await page.evaluate((keys) => {
    for (const ch of keys) {
      const init = ch === '\r' ? { key: 'Enter', code: 'Enter' } : { key: ch, code: 'Key' + ch.toUpperCase() };
      const picture = document.activeElement;
      picture.dispatchEvent(new KeyboardEvent('keydown', { ...init, bubbles: true }));
      picture.dispatchEvent(new KeyboardEvent('keyup', { ...init, bubbles: true }));
    }
  }, text);
}

// A key with modifiers held ("Control+Minus"), in either browser.
async function chord(page, combo) {
  const keys = combo.split('+');
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
}

// A paste, as the browser's menu or Ctrl+Shift+V gives it to the picture.
async function pasteText(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

// The CPU time (seconds) of this process's descendants, the browser's
// processes, each by its pid.
function browserTimes() {
  const children = new Map();
  const times = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch { /* gone */ }
  }
  const mine = new Map();
  const todo = [...(children.get(process.pid) || [])];
  while (todo.length) {
    const pid = todo.pop();
    mine.set(pid, times.get(pid) || 0);
    todo.push(...(children.get(pid) || []));
  }
  return mine;
}
// The CPU seconds the browser's processes used between two readings (a
// process gone since the first counts up to its last reading).
function cpuBetween(before, after) {
  let total = 0;
  for (const [pid, t] of after) total += t - (before.get(pid) || 0);
  return total;
}
function browserCpu() {
  let total = 0;
  for (const t of browserTimes().values()) total += t;
  return total;
}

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

// --- the browsers -------------------------------------------------------------------
// Chromium through Playwright; Firefox through Puppeteer (WebDriver BiDi),
// given the few calls of Playwright's the journeys use.
function fixTheClock(time) {
  const RealDate = Date;
  class FixedDate extends RealDate {
    constructor(...args) { if (args.length === 0) super(time); else super(...args); }
    static now() { return time; }
  }
  window.Date = FixedDate;
}

function asPlaywright(page) {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  return Object.assign(page, {
    addInitScript: (fn, arg) => page.evaluateOnNewDocument(fn, arg),
    clock: { setFixedTime: (date) => page.evaluateOnNewDocument(fixTheClock, date.getTime()) },
    waitForTimeout: sleep,
    textContent: (selector) => page.$eval(selector, (e) => e.textContent),
    setViewportSize: (size) => page.setViewport(size),
    screenshot: ((original) => async () => Buffer.from(await original({ type: 'png' })))(page.screenshot.bind(page)),
    waitForFunction: ((original) => (fn, arg, options = {}) => original(fn, { timeout: options.timeout || 30000 }, arg))(
        page.waitForFunction.bind(page)),
  });
}

async function launchFirefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath, headless: true, env: { ...process.env, TZ: timeZone },
  });
  return {
    async newContext(options = {}) {
      const context = await browser.createBrowserContext();
      return {
        async newPage() {
          const page = asPlaywright(await context.newPage());
          await page.setViewport(options.viewport || { width: 1280, height: 720 });
          return page;
        },
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

async function journeys(browser) {
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => check('no error on the page', false, e.message));
  await page.addInitScript(countCallbacks);
  await page.addInitScript(watchSpoken);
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

  // --- Alt+3 on release ------------------------------------------------------------------
  await page.keyboard.down('Alt');
  await page.keyboard.press('Digit3');
  await page.waitForTimeout(50);
  check('Alt+3: nothing entered while Alt is held', (await stats(page)).cursor.x === 77 * 8);
  await page.keyboard.up('Alt');
  await idle(page);
  await same(page, 'desktop-heart', 'Alt+3 released entered the heart');
  await type(page, '\b');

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
  // A paste of 10,000 characters types its first 4,096 (1,024 times Options,
  // Reload) at the program's pace: the report comes exactly after the 1,023
  // pairs typed next only if none was lost.
  // (Firefox gives a paste event made by a script no text: there the chain is
  // typed alone.)
  const chainStart = Date.now();
  const canPaste = browserName === 'Chromium';
  if (canPaste) {
    await pasteText(page, 'i\nl\n'.repeat(2500));
    await idle(page);
    const pasted = await stats(page);
    check('a paste of 10,000 characters types 4,096, no beep of a full buffer', pasted.pasted === 4096 && pasted.beeps === 0,
          `${pasted.pasted} typed, ${pasted.beeps} beeps`);
    check('the paste\'s 5,904 characters past the cap were dropped, and the live region said so',
          pasted.dropped === 5904 && (await everSpoken(page)).includes('5904 characters dropped'), `${pasted.dropped} dropped`);
  }
  for (let done = canPaste ? 1024 : 0; done < 2047;) {
    const pairs = Math.min(400, 2047 - done);
    await dispatch(page, 'i\rl\r'.repeat(pairs));
    await idle(page);
    done += pairs;
  }
  await dispatch(page, 'i\r');
  await idle(page);
  await same(page, 'out-of-stack', `4096 activations${canPaste ? ' (1,024 pairs pasted)' : ''}, then the report (${Date.now() - chainStart} ms)`);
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

  // --- Ctrl+Pause is Ctrl+Break ---------------------------------------------------------
  await page.keyboard.press('Enter');
  await idle(page);
  await page.keyboard.press('Shift');
  await idle(page);
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await idle(page);
  await page.waitForTimeout(300);
  await same(page, 'break', 'Ctrl+Pause at the prompt: the break report');
  await page.keyboard.press('k');
  await page.waitForFunction(() => window.nuvoStats.ended);
  check('Ctrl+Pause: then status 0', (await stats(page)).status === 0 && (await stats(page)).runs === 4);
  await context.close();

  // --- idle at a prompt, and the running Clock, in real time (no clock of the test's) ---------
  const live = await browser.newContext({ timezoneId: timeZone });
  const clockPage = await live.newPage();
  await clockPage.addInitScript(countCallbacks);
  await clockPage.goto(url);
  await idle(clockPage);
  // The start-up notice blinks nothing and has no cursor: nothing at all runs.
  const still = await clockPage.evaluate(() => window.__callbacks.ran);
  await clockPage.waitForTimeout(2000);
  figure('idle at the notice (nothing blinks): callbacks in 2 s', (await clockPage.evaluate(() => window.__callbacks.ran)) - still, '', 0);
  await clockPage.keyboard.press('Shift');
  await idle(clockPage);

  await idleFigures(clockPage, live);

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

  // --- a browser without JavaScript Promise Integration -----------------------------
  const old = await browser.newContext();
  const oldPage = await old.newPage();
  await oldPage.addInitScript(() => { delete WebAssembly.Suspending; });
  await oldPage.goto(url);
  const sentence = await oldPage.textContent('#unsupported');
  check('without WebAssembly.Suspending the page says why in one sentence', /cannot run in this browser/.test(sentence || ''),
        sentence || 'nothing');
  await old.close();
}

// --- the picture's box at a few window sizes ---------------------------------------
// Both modes fill one 4:3 box that fills the limiting side of the window (the
// bar of controls under it where the black around it has no room): a whole
// multiple of 640 x 480 where that reaches 90 % of the side, else the largest
// box, the picture enlarged by whole numbers and smoothly reduced to it.
const showBox = (b) => `${b.w.toFixed(1)} x ${b.h.toFixed(1)} at ${b.x.toFixed(1)}, ${b.y.toFixed(1)}`;
const boxOf = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
}, selector);
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const vga = new Set([0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]);

// A colour between two of the 16 (within rounding): what smoothing gives at
// the edge between two pixels.
const vgaList = [...vga].map((c) => [c >> 16, (c >> 8) & 255, c & 255]);
const blendCache = new Map();
function isBlend(colour) {
  if (blendCache.has(colour)) return blendCache.get(colour);
  const c = [colour >> 16, (colour >> 8) & 255, colour & 255];
  let found = false;
  for (let i = 0; i < vgaList.length && !found; i++) {
    for (let j = i + 1; j < vgaList.length && !found; j++) {
      const a = vgaList[i], b = vgaList[j];
      const d = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
      const t = Math.max(0, Math.min(1, ((c[0] - a[0]) * d[0] + (c[1] - a[1]) * d[1] + (c[2] - a[2]) * d[2]) /
                                         (d[0] * d[0] + d[1] * d[1] + d[2] * d[2])));
      found = Math.hypot(c[0] - a[0] - t * d[0], c[1] - a[1] - t * d[1], c[2] - a[2] - t * d[2]) <= 10;
    }
  }
  blendCache.set(colour, found);
  return found;
}

// The window as the browser shows it: inside the box every colour the
// program drew is there, and a colour outside the 16 only where smoothing
// blends two of them at an edge, on few pixels; outside the box, its focus
// ring and the bar of controls, black. A box under 1x cannot keep every
// pixel: there only the black around it is checked.
async function sharp(page, size, box, what) {
  const drawn = new Set(await page.evaluate(() => {
    const found = new Set();
    const c = window.nuvoSources.picture;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4) found.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return [...found];
  }));
  const bar = await boxOf(page, '#panel');
  const scale = await page.evaluate(() => window.nuvoStats.scale);
  const png = await page.screenshot();
  if (process.env.NUVO_SHOTS) writeFileSync(join(process.env.NUVO_SHOTS, `${browserName}-${size.width}x${size.height}-${what}.png`), png);
  const shot = readPng(png);
  const rgb = (x, y) => {
    const i = 4 * (y * shot.width + x);
    return (shot.rgba[i] << 16) | (shot.rgba[i + 1] << 8) | shot.rgba[i + 2];
  };
  const seen = new Set();
  let inside = 0, blended = 0, stray = 0, lit = 0;
  const x0 = Math.round(box.x), y0 = Math.round(box.y), x1 = Math.round(box.x + box.w), y1 = Math.round(box.y + box.h);
  for (let y = 0; y < shot.height; y++) {
    for (let x = 0; x < shot.width; x++) {
      const colour = rgb(x, y);
      if (x >= x0 && x < x1 && y >= y0 && y < y1) {
        inside++;
        if (vga.has(colour)) {
          seen.add(colour);
          continue;
        }
        blended++;
        if (!isBlend(colour)) stray++;
      } else if (!(x >= bar.x && x < bar.x + bar.w && y >= bar.y && y < bar.y + bar.h) &&
                 !(x >= x0 - 2 && x < x1 + 2 && y >= y0 - 2 && y < y1 + 2)) {  // the focus ring

        lit += colour ? 1 : 0;
      }
    }
  }
  const missing = [...drawn].filter((c) => !seen.has(c)).length;
  const under1x = box.w < 640;
  // Corners where three or four colours meet are blends of more than two.
  const ok = lit === 0 && (under1x || (missing === 0 && stray <= inside * 0.002 && blended <= inside * 0.1 &&
                                       (scale.smooth || blended === 0)));
  check(`${size.width} x ${size.height}, ${what}: ${under1x ? 'under 1x' : 'sharp'} in its box (${scale.smooth ? 'reduced from ' + scale.multiple.x + 'x' : 'whole'}), black around it`,
        ok, `${missing} drawn colours missing, ${(100 * blended / inside).toFixed(2)} % blended, ${(100 * stray / inside).toFixed(3)} % not between two colours, ${lit} lit outside`);
}

async function layouts(browser) {
  const sizes = [{ width: 1280, height: 800 }, { width: 1366, height: 768 }, { width: 1920, height: 1080 },
                 { width: 1280, height: 960 }, { width: 800, height: 600 }, { width: 600, height: 400 }];
  for (const size of sizes) {
    const context = await browser.newContext({ timezoneId: timeZone, viewport: size });
    const page = await context.newPage();
    page.on('pageerror', (e) => check('no error on the page', false, e.message));
    await page.clock.setFixedTime(sceneTime);
    await page.goto(url);
    await idle(page);
    const notice = await boxOf(page, '#frame');
    await sharp(page, size, notice, 'notice');
    await page.keyboard.press('Shift');
    await idle(page);
    const desktop = await boxOf(page, '#frame');
    await sharp(page, size, desktop, 'desktop');
    const bar = await boxOf(page, '#panel');
    // The room: the window, less the bar of controls where it sits under the picture.
    const room = { w: size.width, h: bar.y >= desktop.y + desktop.h ? bar.y : size.height };
    const fill = Math.max(desktop.w / room.w, desktop.h / room.h);
    check(`${size.width} x ${size.height}: notice and desktop in one 4:3 box in the window, clear of the controls`,
          Math.abs(notice.w - desktop.w) < 0.5 && Math.abs(notice.h - desktop.h) < 0.5 && Math.abs(desktop.w * 3 / 4 - desktop.h) <= 1 &&
          desktop.x >= 0 && desktop.y >= 0 && desktop.x + desktop.w <= size.width + 0.5 &&
          desktop.y + desktop.h <= size.height + 0.5 && !overlap(desktop, bar),
          `${showBox(desktop)}, controls ${showBox(bar)}`);
    figure(`${size.width} x ${size.height}: the box's share of its room's limiting side`, 100 * fill, '%', 90, false);
    if (['1280x800', '1366x768'].includes(`${size.width}x${size.height}`)) figure(`${size.width} x ${size.height}: the box's share of the window's height`, 100 * desktop.h / size.height, '%', 90, false);
    // The end line, shown after the end, is in the window, over the blank picture.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.nuvoStats.ended);
    const line = await boxOf(page, '#end');
    check(`${size.width} x ${size.height}: the end line is in the window`,
          line.h > 0 && line.y >= 0 && line.y + line.h <= size.height, showBox(line));
    await context.close();
  }
  // A window resized while the program runs: the box follows.
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 800, height: 600 } });
  const page = await context.newPage();
  await page.goto(url);
  await idle(page);
  await page.setViewportSize({ width: 1400, height: 1100 });
  await page.waitForTimeout(200);
  const resized = await boxOf(page, '#frame');
  check('800 x 600 resized to 1400 x 1100: the box follows', Math.max(resized.w / 1400, resized.h / 1100) >= 0.9, showBox(resized));
  await context.close();
}

// --- the page for everyone ------------------------------------------------------------
// Every text the live region was given, in order.
function watchSpoken() {
  window.__spoken = [];
  document.addEventListener('DOMContentLoaded', () => {
    const region = document.getElementById('changes');
    new MutationObserver(() => window.__spoken.push(region.textContent)).observe(region, { childList: true, subtree: true });
  });
}
const everSpoken = (page) => page.evaluate(() => window.__spoken.join(' | '));

function watchPolicy() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`));
}
const violations = (page) => page.evaluate(() => window.__violations);
const rowsText = (page) => page.evaluate(() => [...document.querySelectorAll('#rows > div')].map((r) => r.textContent));
const spoken = (page) => page.textContent('#changes');
const waitForRows = (page, text) => page.waitForFunction(
  (t) => [...document.querySelectorAll('#rows > div')].some((r) => r.textContent.includes(t)), text, { timeout: 10000 });

// The screen's text in the accessibility tree and the polite announcement of
// what changed; the focus-out key, Tab to the controls, the zoom keys left
// to the browser; a paste of "f" and a line break. Both browsers.
async function readersAndKeyboard(browser) {
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => check('no error on the page', false, e.message));
  await page.addInitScript(watchPolicy);
  await page.goto(url);
  await idle(page);
  await page.keyboard.press('Shift');
  await idle(page);
  const rows = await rowsText(page);
  check('the rows as text: 30 of them, the menu bar and the prompt among them',
        rows.length === 30 && /File\s+Options\s+Help/.test(rows[1]) && rows[1].includes('Command:'), JSON.stringify(rows.slice(0, 3)));
  check('the rows as text: box and shade glyphs are blanks', rows.every((r) => !/[\u2500-\u259F]/.test(r)));
  if (browserName === 'Chromium') {
    const tree = await page.locator('body').ariaSnapshot();
    check('the accessibility tree holds the menu bar and "Command:"', /File\s+Options\s+Help/.test(tree) && tree.includes('Command:'));
    check('the picture and every control have a name',
          /application "Nuvo"/.test(tree) && /button "Keys"/.test(tree) && /button "Full screen"/.test(tree));
  }
  check('the picture says what it is and how to leave it',
        /Alt\+Shift\+L/.test(await page.evaluate(() => document.getElementById(document.getElementById('frame').getAttribute('aria-describedby')).textContent)));
  await type(page, 'f\r');
  const said = await spoken(page);
  check('after f Enter the live region holds the File menu\'s items and the prompt line',
        ['Find', 'Rename', 'New', 'Delete', 'Exit'].every((w) => said.includes(w)) && said.includes('Command:') && !said.includes('Time came here'),
        said);
  await type(page, 'x\r');
  await type(page, 'n\r');
  await waitForRows(page, 'Applications');

  // Keys the browser keeps: zoom and F11, whatever has the focus.
  await page.evaluate(() => {
    window.__kept = [];
    window.addEventListener('keydown', (e) => {
      if (!['Control', 'Shift', 'Alt'].includes(e.key)) window.__kept.push(`${e.key}:${e.defaultPrevented}`);
    });
  });
  const drawsBefore = (await stats(page)).draws;
  for (const k of ['Control+Minus', 'Control+Equal', 'Control+Digit0', 'F11', 'Tab']) await chord(page, k);
  await page.waitForTimeout(100);
  const kept = await page.evaluate(() => window.__kept);
  check('the zoom keys and F11 are left to the browser; Tab in the picture is the program\'s',
        kept.join(' ') === '-:false =:false 0:false F11:false Tab:true', kept.join(' '));
  await type(page, '\b');
  check('nothing of the zoom keys reached the program', (await stats(page)).beeps === 0 && (await rowsText(page))[1].includes('Command:?'),
        `${(await stats(page)).draws - drawsBefore} draws`);

  // A beep (Ctrl+G at the prompt): the audio context exists from it on, and
  // is suspended once the beep has ended.
  const silent = (await stats(page)).audio;
  await chord(page, 'Control+g');
  await page.waitForFunction(() => window.nuvoStats.beeps === 1);
  const sounding = (await stats(page)).audio;
  await page.waitForTimeout(600);
  const after = (await stats(page)).audio;
  check('audio: no context before the first beep, running for it, suspended after it',
        silent === 'none' && sounding !== 'none' && after === 'suspended', `${silent}, ${sounding}, ${after}`);

  // Leaving the picture by the keyboard, and coming back.
  await chord(page, 'Alt+Shift+KeyL');
  const left = await page.evaluate(() => document.activeElement.id);
  await page.keyboard.press('Tab');
  const next = await page.evaluate(() => [document.activeElement.tagName, document.activeElement.id]);
  check('Alt+Shift+L leaves the picture; Tab then reaches the page\'s controls', left === 'show-keys' && next[0] === 'BUTTON',
        `${left}, then ${next.join(' ')}`);
  const tabs = await page.evaluate(() => window.__kept.slice(-1)[0]);
  check('outside the picture the browser has Tab', tabs === 'Tab:false', tabs);
  for (let i = 0; i < 6 && (await page.evaluate(() => document.activeElement.id)) !== 'frame'; i++) await page.keyboard.press('Tab');
  check('Tab comes back into the picture', (await page.evaluate(() => document.activeElement.id)) === 'frame');

  // A paste of "f" and a line break opens the File menu (Chromium: Firefox
  // gives a paste event made by a script no text); Ctrl+V is code 22.
  if (browserName === 'Chromium') {
    await pasteText(page, 'f\n');
    await idle(page);
    await waitForRows(page, 'Rename');
    check('a paste of "f\\n" opens the File menu', (await rowsText(page)).some((r) => r.includes('Rename')));
    await type(page, 'x\r');
    await type(page, 'n\r');
  }
  await chord(page, 'Control+v');
  await waitForRows(page, '\u25AC').catch(() => {});
  check('Ctrl+V is the program\'s code 22 (\u25AC)', (await rowsText(page)).join('').includes('\u25AC'), (await rowsText(page))[1]);
  check('no Content-Security-Policy violation', (await violations(page)).length === 0, (await violations(page)).join('; '));
  await context.close();
}

// A phone (390 x 844 at scale 3, touch) and a landscape tablet: the device's
// keyboard through input events alone, the row of PC keys, the layout.
async function touch(browser) {
  for (const device of [
    { name: 'phone', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
    { name: 'landscape tablet', viewport: { width: 1180, height: 820 }, deviceScaleFactor: 2 },
  ]) {
    const context = await browser.newContext({
      timezoneId: timeZone, viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    page.on('pageerror', (e) => check(`${device.name}: no error on the page`, false, e.message));
    await page.addInitScript(watchPolicy);
    await page.addInitScript(watchSpoken);
    await page.goto(url);
    await idle(page);
    const picture = await boxOf(page, '#frame');
    const keys = await boxOf(page, '#keys');
    const size = device.viewport;
    const portrait = size.height > size.width;
    check(`${device.name}: the PC keys are shown, clear of the picture`, keys.w > 0 && !overlap(picture, keys),
          `picture ${showBox(picture)}, keys ${showBox(keys)}`);
    if (portrait) {
      figure(`${device.name}: the picture's width, share of the window's`, 100 * picture.w / size.width, '%', 99, false);
      check(`${device.name}: the keys under the picture`, keys.y >= picture.y + picture.h);
    } else {
      figure(`${device.name}: the picture's height, share of the window's`, 100 * picture.h / size.height, '%', 90, false);
      check(`${device.name}: the keys beside the picture`, keys.x >= picture.x + picture.w);
    }

    const tapKey = async (name) => {
      await page.locator(`#keys button[data-key="${name}"]`).tap();
      await page.waitForTimeout(30);
    };
    // Text typed as a soft keyboard types it: input events, no keydown.
    const insert = async (text) => {
      for (const ch of text) await page.keyboard.insertText(ch);
      await idle(page);
    };
    let keydowns = 0;
    await page.exposeFunction('__keydown', () => { keydowns++; });
    await page.evaluate(() => document.addEventListener('keydown', () => window.__keydown(), true));
    // Shift tapped alone ends the notice, and is let go by it.
    await tapKey('Shift');
    await idle(page);
    await waitForRows(page, 'Applications');
    check(`${device.name}: Shift tapped at the notice ended it and is not latched after it`,
          (await page.evaluate(() => document.querySelector('#keys button[data-key="Shift"]').getAttribute('aria-pressed'))) === 'false');
    await page.locator('#frame').tap({ position: { x: 3, y: picture.h - 3 } });
    check(`${device.name}: a tap on the picture off its items focuses the text input`,
          (await page.evaluate(() => document.activeElement.id)) === 'typing');
    await insert('f\n');
    await waitForRows(page, 'Rename');
    // NUVO_PHONE_PICTURE=FILE keeps the phone's window here: the README's picture.
    if (device.name === 'phone' && process.env.NUVO_PHONE_PICTURE) {
      writeFileSync(process.env.NUVO_PHONE_PICTURE, await page.screenshot());
    }
    await insert('x\nn\n');
    await page.waitForFunction(() => ![...document.querySelectorAll('#rows > div')].some((r) => r.textContent.includes('Rename')));
    await insert('a\n');
    await insert('c');
    await page.keyboard.insertText('\n');
    await page.waitForTimeout(300);
    check(`${device.name}: File, back, Applications, the Clock by the device keyboard`, !(await stats(page)).idle);
    await tapKey('Alt');
    await page.keyboard.insertText('1');
    await page.waitForTimeout(100);
    check(`${device.name}: Alt latched: 1 tapped enters nothing yet`, !(await stats(page)).idle);
    await tapKey('Alt');
    await idle(page);
    check(`${device.name}: Alt tapped, 1, Alt tapped again: the Clock ends`, (await stats(page)).idle &&
          (await page.evaluate(() => document.querySelector('#keys button[data-key="Alt"]').getAttribute('aria-pressed'))) === 'false');
    await tapKey('Control+Break');
    await waitForRows(page, 'Hit any key to return to system');
    check(`${device.name}: Ctrl+Break from the key row: the break report`,
          (await rowsText(page)).join('').includes('*Break*'));
    await page.waitForTimeout(300);
    // 5,000 characters typed at once: 4,096 wait to be typed, the rest is
    // dropped and said so; the first ends the report.
    await page.keyboard.insertText('k'.repeat(5000));
    await page.waitForFunction(() => window.nuvoStats.ended);
    check(`${device.name}: the break report ends the run with status 0`, (await stats(page)).status === 0);
    check(`${device.name}: typed text past the cap of 4,096 dropped, and the live region said so`,
          (await stats(page)).dropped === 904 && (await everSpoken(page)).includes('904 characters dropped'),
          `${(await stats(page)).dropped} dropped`);
    check(`${device.name}: all of it without a keydown event`, keydowns === 0, `${keydowns} keydowns`);
    check(`${device.name}: no Content-Security-Policy violation`, (await violations(page)).length === 0, (await violations(page)).join('; '));
    // The control that hides the keys: the picture fills the room without them.
    await page.locator('#show-keys').tap();
    const alone = await boxOf(page, '#frame');
    const bar = await boxOf(page, '#panel');
    check(`${device.name}: the keys hidden by their control, the picture fills the room`,
          (await boxOf(page, '#keys')).w === 0 && !overlap(alone, bar) &&
          Math.max(alone.w / size.width, alone.h / (size.height - bar.h)) >= 0.9, `${showBox(alone)}, controls ${showBox(bar)}`);
    await context.close();
  }
}

// Installable, offline, and safe: the manifest and its icons (the picture
// tool's), the service worker's offline reload, the sentences without
// JavaScript and from a file.
async function pageBasics(browser) {
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(watchPolicy);
  await page.goto(url);
  await idle(page);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  check('the manifest: name, short name, black theme, standalone, icons of 192 and 512',
        manifest.name === 'Tolbarn Inc. Nuvo' && manifest.short_name === 'Nuvo' && manifest.theme_color === '#000000' &&
        manifest.display === 'standalone' && manifest.icons.map((i) => i.sizes).join() === '192x192,512x512');
  for (const size of [192, 512]) {
    const want = picture(`icon-${size}`);
    const got = readPng(readFileSync(join(siteDir, readdirSync(siteDir).find((n) => n.startsWith(`icon-${size}.`)))));
    check(`the ${size}-pixel icon is the picture tool's`, got.width === size && got.height === size && got.rgba.equals(want.rgba));
  }
  const html = readFileSync(join(siteDir, 'index.html'), 'utf8');
  check('the favicon, the manifest and a description are in the page from the start (no request for /favicon.ico)',
        /<link rel="icon" href="icon-192\.[0-9a-f]+\.png"/.test(html) && /<link rel="manifest" href="manifest\.[0-9a-f]+\.webmanifest"/.test(html) &&
        /<meta name="description" content="[^"]{40,}"/.test(html) && !requested.includes('favicon.ico'));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null || true);
  await context.setOffline(true);
  await page.reload();
  await idle(page);
  await same(page, 'splash', 'offline reload after the first visit');
  check('offline: no Content-Security-Policy violation', (await violations(page)).length === 0, (await violations(page)).join('; '));
  await context.close();

  const bare = await browser.newContext({ javaScriptEnabled: false });
  const noScript = await bare.newPage();
  await noScript.goto(url);
  check('without JavaScript the page says so', /needs JavaScript/.test(await noScript.textContent('noscript, .note')));
  await bare.close();

  const local = await browser.newContext();
  const filePage = await local.newPage();
  await filePage.goto('file://' + resolve(siteDir, 'index.html'));
  await filePage.waitForSelector('#unsupported', { timeout: 10000 });
  const sentence = await filePage.textContent('#unsupported');
  check('opened from a file: a sentence that says to serve the folder', sentence.includes('./build.sh serve'), sentence);
  await local.close();
}

// --- the pointer: taps, clicks and the item buttons ---------------------------------
// The journey from the start-up notice to the Clock and back to the desktop
// without a key: on a phone by taps, at 1280 x 800 by a mouse, and through
// the accessibility tree's buttons. The picture is the same as the typed
// journey's at each end.

// Where an item's cells are on the page: the middle of them, through the
// picture's box.
const itemPoint = (page, name) => page.evaluate((wanted) => {
  const button = [...document.querySelectorAll('#items button')].find((b) => b.textContent === wanted);
  if (!button) return null;
  const { row, lastRow, first, last } = button.item;
  const r = document.getElementById('frame').getBoundingClientRect();
  const rows = window.nuvoSources.picture.height / 16;
  return { x: r.left + ((first + last) / 2 - 0.5) * r.width / 80, y: r.top + ((row + lastRow) / 2 - 0.5) * r.height / rows };
}, name);
const itemNames = (page) => page.evaluate(() => [...document.querySelectorAll('#items button')].map((b) => b.textContent));
const clockLine = 'Hold ALT press 1 then B to go back';
// A touch made of pointer events, as a finger that moves or stays.
const syntheticTouch = (page, from, to, holdMs) => page.evaluate(async ({ from, to, holdMs }) => {
  const frame = document.getElementById('frame');
  const at = (type, p) => frame.dispatchEvent(new PointerEvent(type, {
    pointerId: 7, pointerType: 'touch', isPrimary: true, clientX: p.x, clientY: p.y, bubbles: true, cancelable: true }));
  at('pointerdown', from);
  at('pointermove', to);
  await new Promise((resolve) => setTimeout(resolve, holdMs));
  at('pointerup', to);
}, { from, to, holdMs });

async function pointerJourneys(browser) {
  const ways = [
    { name: 'phone by taps', device: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    { name: 'mouse at 1280 x 800', device: { viewport: { width: 1280, height: 800 } } },
    { name: 'the accessibility tree\'s buttons', device: { viewport: { width: 1280, height: 800 } } },
  ].filter((w) => browserName === 'Chromium' || w.name.startsWith('mouse'));
  for (const way of ways) {
    const context = await browser.newContext({ timezoneId: timeZone, ...way.device });
    const page = await context.newPage();
    page.on('pageerror', (e) => check(`${way.name}: no error on the page`, false, e.message));
    await page.clock.setFixedTime(sceneTime);
    await page.addInitScript(() => {
      window.__keydowns = 0;
      document.addEventListener('keydown', () => { window.__keydowns++; }, true);
    });
    await page.goto(url);
    await idle(page);
    const mouse = way.name.startsWith('mouse');
    const tree = way.name.includes('accessibility');
    const choose = async (name) => {
      if (tree) {
        // As a screen reader activates a button: its click.
        await page.evaluate((wanted) => [...document.querySelectorAll('#items button')].find((b) => b.textContent === wanted).click(), name);
      } else {
        const p = await itemPoint(page, name);
        if (!p) throw new Error(`no item "${name}" (items: ${(await itemNames(page)).join(', ')})`);
        if (mouse) await page.mouse.click(p.x, p.y);
        else await page.touchscreen.tap(p.x, p.y);
      }
    };
    const box = await boxOf(page, '#frame');
    // The notice: a tap or a click anywhere ends it (a key for a screen reader's user).
    if (tree) await page.keyboard.press('Shift');
    else if (mouse) await page.mouse.click(box.x + box.w * 0.3, box.y + box.h * 0.6);
    else await page.touchscreen.tap(box.x + box.w * 0.3, box.y + box.h * 0.6);
    await idle(page);
    await same(page, 'desktop', `${way.name}: the notice ended, nothing typed`);
    const names = await itemNames(page);
    check(`${way.name}: the desktop's items: the menu bar and the three group icons`,
          ['File', 'Options', 'Help', 'Games', 'Main', 'Applications'].every((n) => names.includes(n)), names.join(', '));
    if (tree) {
      const snapshot = await page.locator('body').ariaSnapshot();
      const afterRows = snapshot.indexOf('button "File"') > snapshot.indexOf('Command:');
      check(`${way.name}: each item a button named by its word, after the rows`,
            ['File', 'Options', 'Help', 'Games', 'Main', 'Applications'].every((n) => snapshot.includes(`button "${n}"`)) && afterRows,
            afterRows ? '' : 'the buttons come before the rows');
    }
    if (mouse) {
      // The pointer's shape over an item and off it; the picture never changes for it.
      const file = await itemPoint(page, 'File');
      await page.mouse.move(file.x, file.y);
      const over = await page.evaluate(() => getComputedStyle(document.getElementById('frame')).cursor);
      await page.mouse.move(box.x + box.w * 0.5, box.y + box.h * 0.45);
      const off = await page.evaluate(() => getComputedStyle(document.getElementById('frame')).cursor);
      check(`${way.name}: the pointer is a hand over an item, not off it`, over === 'pointer' && off !== 'pointer', `${over}, ${off}`);
      await page.mouse.click(file.x, file.y, { button: 'right' });
      await page.waitForTimeout(100);
      await same(page, 'desktop', `${way.name}: hovering and a right click change nothing`);
    }
    if (!mouse && !tree) {
      // A drag across File and a long press on it are not taps.
      const file = await itemPoint(page, 'File');
      const before = (await stats(page)).pointerPresses;
      await syntheticTouch(page, file, { x: file.x + 60, y: file.y + 40 }, 50);
      await syntheticTouch(page, file, file, 700);
      await page.waitForTimeout(100);
      check(`${way.name}: a drag and a long press choose nothing`, (await stats(page)).pointerPresses === before);
      await same(page, 'desktop', `${way.name}: after a drag and a long press`);
    }
    await choose('Applications');
    await idle(page);
    const apps = await itemNames(page);
    check(`${way.name}: Applications chosen: its window's items`, apps.includes('Clock'), apps.join(', '));
    await choose('Clock');
    await page.waitForTimeout(300);
    check(`${way.name}: Clock chosen: the Clock runs`, !(await stats(page)).idle);
    await choose(clockLine);
    await idle(page);
    check(`${way.name}: its last line chosen: the Clock stops at its prompt`, (await itemNames(page)).includes(clockLine));
    await choose(clockLine);
    await idle(page);
    await same(page, 'desktop', `${way.name}: the last line chosen again (b): back at the desktop`);
    check(`${way.name}: all of it without a key typed`, (await page.evaluate(() => window.__keydowns)) === (tree ? 1 : 0));
    await context.close();
  }
}

// --- every key within reach ---------------------------------------------------------
// A phone upright and on its side, with and without its keyboard up (the
// window halved, as the keyboard leaves it), and a tablet: every key of the
// row and every control of the bar can be brought into the window and
// hit there, each key at least 44 x 44 CSS px with its label whole.
// Screenshots of the three devices go to the output folder.
const outputDir = process.env.NUVO_OUTPUT || resolve(siteDir, '..', 'browser-test');
async function reach(browser) {
  mkdirSync(outputDir, { recursive: true });
  const devices = [
    { name: 'phone', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
    { name: 'landscape phone', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
    { name: 'tablet', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 },
  ];
  for (const device of devices) {
    const context = await browser.newContext({ timezoneId: timeZone, viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor,
                                               isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.addInitScript(watchPolicy);
    await page.clock.setFixedTime(sceneTime);
    await page.goto(url);
    await idle(page);
    await page.keyboard.press('Shift');
    await idle(page);
    writeFileSync(join(outputDir, `${device.name.replace(/ /g, '-')}.png`), await page.screenshot());
    for (const keyboardUp of [false, true]) {
      const size = keyboardUp ? { width: device.viewport.width, height: Math.round(device.viewport.height / 2) } : device.viewport;
      if (keyboardUp) {
        await page.setViewportSize(size);
        await page.waitForTimeout(100);
        writeFileSync(join(outputDir, `${device.name.replace(/ /g, '-')}-keyboard-up.png`), await page.screenshot());
      }
      const controls = await page.evaluate(() => [...document.querySelectorAll('#keys button, #bar button')]
        .filter((b) => !b.hidden).map((b) => b.dataset.key || b.id));
      const unreachable = [];
      const small = [];
      for (const name of controls) {
        const found = await page.evaluate(({ name, width, height }) => {
          const b = [...document.querySelectorAll('#keys button, #bar button')].find((e) => (e.dataset.key || e.id) === name);
          b.scrollIntoView({ block: 'nearest', inline: 'nearest' });
          const r = b.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return { inside: r.left >= 0 && r.top >= 0 && r.right <= width + 0.5 && r.bottom <= height + 0.5, hit: hit === b || b.contains(hit),
                   w: r.width, h: r.height, clipped: b.scrollWidth > b.clientWidth + 0.5, key: !!b.dataset.key };
        }, { name, ...size });
        if (!found.inside || !found.hit) unreachable.push(name);
        if (found.key && (found.w < 44 || found.h < 44 || found.clipped)) small.push(`${name} ${found.w.toFixed(0)} x ${found.h.toFixed(0)}${found.clipped ? ' clipped' : ''}`);
      }
      const what = `${device.name} ${size.width} x ${size.height}${keyboardUp ? ' (its keyboard up)' : ''}`;
      check(`${what}: all ${controls.length} keys and controls can be reached and hit`, unreachable.length === 0, unreachable.join(', '));
      check(`${what}: every key at least 44 x 44 CSS px, its label whole`, small.length === 0, small.join('; '));
      const picture = await boxOf(page, '#frame');
      const panel = await boxOf(page, '#panel');
      check(`${what}: the picture whole in the window, clear of the keys`, picture.y >= 0 && picture.y + picture.h <= size.height + 0.5 &&
            !overlap(picture, panel), `${showBox(picture)}, panel ${showBox(panel)}`);
    }
    check(`${device.name}: no Content-Security-Policy violation`, (await violations(page)).length === 0, (await violations(page)).join('; '));
    await context.close();
  }
}

// --- accessibility checks: axe and Lighthouse ---------------------------------------------
// axe (axe-core) on the notice, the desktop with its item buttons, and a
// phone with the key row: no violation of any rule it runs by default.
// Lighthouse (Chromium) on a phone and a desktop: accessibility, best
// practices and SEO 100, no layout shift; performance printed beside its
// goal of 98 (the machine's speed moves it). The audits of server headers
// (content security policy against XSS, HSTS, cross-origin isolation,
// clickjacking) carry no weight in the scores and are not gated here.
const require = createRequire(import.meta.url);
async function axeChecks(browser) {
  const source = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const scenes = [
    { name: 'the notice', device: { viewport: { width: 1280, height: 800 } }, keys: '' },
    { name: 'the desktop', device: { viewport: { width: 1280, height: 800 } }, keys: 'Shift' },
    { name: 'a phone\'s desktop with the key row', device: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
      keys: 'Shift' },
  ];
  // Firefox (through Puppeteer) has no phone here.
  for (const scene of scenes.filter((sc) => browserName === 'Chromium' || !sc.device.isMobile)) {
    const context = await browser.newContext({ timezoneId: timeZone, ...scene.device });
    const page = await context.newPage();
    await page.goto(url);
    await idle(page);
    if (scene.keys) {
      await page.keyboard.press(scene.keys);
      await idle(page);
    }
    await page.evaluate(source);
    // With the rule for names that differ from labels, which axe leaves off by default.
    const found = await page.evaluate(async () => (await window.axe.run(document, {
      resultTypes: ['violations'], rules: { 'label-content-name-mismatch': { enabled: true } },
    })).violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    check(`axe on ${scene.name}: no violation`, found.length === 0, found.join('; '));
    const misnamed = await page.evaluate(() => [...document.querySelectorAll('button')].filter((b) => !b.hidden && b.textContent.trim())
      .filter((b) => !(b.getAttribute('aria-label') || b.textContent).startsWith(b.textContent.trim())).map((b) => b.textContent));
    check(`${scene.name}: every button's accessible name begins with its label`, misnamed.length === 0, misnamed.join(', '));
    // The picture's focus ring against the black around it: at least 3:1.
    const ring = await page.evaluate(() => {
      document.getElementById('frame').focus();
      const [r, g, b] = getComputedStyle(document.getElementById('frame')).outlineColor.match(/[0-9.]+/g).map(Number);
      const lin = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return (0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) + 0.05) / 0.05;
    });
    check(`${scene.name}: the picture's focus ring is at least 3:1 against black`, ring >= 3, `${ring.toFixed(2)}:1`);
    await context.close();
  }
}

async function lighthouseChecks() {
  let lighthouse;
  let desktopConfig;
  try {
    lighthouse = (await import('lighthouse')).default;
    desktopConfig = (await import('lighthouse/core/config/desktop-config.js')).default;
  } catch (error) {
    check('Lighthouse loads', false, String(error).split('\n')[0]);
    return;
  }
  const port = 30000 + (process.pid % 20000);
  const browser = await chromium.launch({ executablePath: chromiumPath, args: [`--remote-debugging-port=${port}`] });
  try {
    for (const [form, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
      const result = await lighthouse(url, { port, output: 'json', logLevel: 'error',
                                             onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] }, config);
      const lhr = result.lhr;
      const score = (id) => Math.round(100 * (lhr.categories[id].score || 0));
      const failing = (id) => lhr.categories[id].auditRefs.filter((r) => r.weight > 0 && lhr.audits[r.id].score !== null &&
                                                                      lhr.audits[r.id].score < 1).map((r) => r.id).join(', ');
      for (const id of ['accessibility', 'best-practices', 'seo']) {
        check(`Lighthouse (${form}): ${id} 100`, score(id) === 100, `${score(id)}${failing(id) ? ': ' + failing(id) : ''}`);
      }
      const shift = lhr.audits['cumulative-layout-shift'].numericValue;
      check(`Lighthouse (${form}): no layout shift`, shift === 0, String(shift));
      figure(`Lighthouse (${form}): performance`, score('performance'), '', 98, false, false);
    }
  } finally {
    await browser.close();
  }
}

// --- one build after another ---------------------------------------------------------
// Build A is visited; build B (page.css with one more line) is put in its
// place, under a host that lets browsers keep the hashed files a year; the
// next visit loads B's files alone, B's worker keeps only B's files, A's
// cache is gone, and offline the page is still B's.
const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const siteFiles = (dir) => readdirSync(dir).filter((n) => n !== 'index.html' && n !== 'service-worker.js');
const cacheNameOf = (dir) => /const cacheName = '([^']+)'/.exec(readFileSync(join(dir, 'service-worker.js'), 'utf8'))[1];

async function updates(browser) {
  const filesA = siteFiles(siteDir);
  const work = mkdtempSync(join(tmpdir(), 'nuvo-builds-'));
  try {
    cpSync(join(siteDir, '..', 'page-files'), join(work, 'files'), { recursive: true });
    appendFileSync(join(work, 'files', 'page.css'), ':root { --build: "B"; }\n');
    const siteB = join(work, 'site');
    execFileSync('python3', [join(repo, 'web/hash_site.py'), join(work, 'files'), siteB, join(repo, 'web/service_worker.js.in')]);
    const filesB = siteFiles(siteB);
    const renamed = filesB.filter((n) => !filesA.includes(n));
    check('build B: page.css has a new name, every other file its old one',
          renamed.length === 1 && /^page\.[0-9a-f]+\.css$/.test(renamed[0]), renamed.join(' '));

    const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    page.on('pageerror', (e) => check('no error on the page', false, e.message));
    const cacheNames = () => page.evaluate(async () => (await caches.keys()).sort().join(' '));
    const cachedFiles = () => page.evaluate(async () => {
      const names = await caches.keys();
      const keys = names.length === 1 ? await (await caches.open(names[0])).keys() : [];
      return keys.map((r) => new URL(r.url).pathname.slice(1)).filter((n) => n !== '').sort();
    });
    const loaded = () => page.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1)));
    const until = async (what, test) => {
      for (let i = 0; i < 100 && !(await test()); i++) await page.waitForTimeout(100);
      return test();
    };

    served = siteDir;
    await page.goto(url);
    await idle(page);
    await until('A\'s worker', async () => (await cacheNames()) === cacheNameOf(siteDir) &&
                (await page.evaluate(() => navigator.serviceWorker.controller !== null)));
    check('build A visited: its worker keeps A\'s files', (await cachedFiles()).join(' ') === [...filesA].sort().join(' '),
          await cacheNames());

    served = siteB;
    requested.length = 0;
    await page.reload();
    await idle(page);
    const got = await loaded();
    check('build B visited: every file the page loaded is B\'s', got.length > 0 && got.every((n) => filesB.includes(n) || n === 'service-worker.js'),
          got.filter((n) => !filesB.includes(n)).join(' ') || `${got.length} files`);
    check('build B visited: B\'s page.css is applied',
          (await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--build').trim())) === '"B"');
    await until('B\'s worker', async () => (await cacheNames()) === cacheNameOf(siteB));
    check('build B\'s worker has taken over: A\'s cache is gone, B\'s holds B\'s files',
          (await cacheNames()) === cacheNameOf(siteB) && (await cachedFiles()).join(' ') === [...filesB].sort().join(' '),
          await cacheNames());
    check('the server was asked for no file of build A', requested.every((n) => !filesA.includes(n) || filesB.includes(n)),
          requested.filter((n) => filesA.includes(n) && !filesB.includes(n)).join(' '));

    await context.setOffline(true);
    await page.reload();
    await idle(page);
    const offline = await loaded();
    check('offline after the update: the page runs, all of it B\'s', offline.every((n) => filesB.includes(n)) &&
          (await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--build').trim())) === '"B"',
          offline.filter((n) => !filesB.includes(n)).join(' '));
    await same(page, 'splash', 'offline after the update');
    await context.close();
  } finally {
    served = siteDir;
    rmSync(work, { recursive: true, force: true });
  }

  // ./build.sh serve's own server sends the same headers.
  const port = 20000 + (process.pid % 20000);
  const serve = spawn('python3', [join(repo, 'tools/serve.py'), String(port), siteDir], { stdio: 'ignore' });
  try {
    let index = null;
    for (let i = 0; i < 50 && !index; i++) {
      index = await fetch(`http://127.0.0.1:${port}/`).catch(() => null);
      if (!index) await new Promise((r) => setTimeout(r, 100));
    }
    const wasm = await fetch(`http://127.0.0.1:${port}/${filesA.find((n) => n.endsWith('.wasm'))}`);
    const worker = await fetch(`http://127.0.0.1:${port}/service-worker.js`);
    const h = (response, name) => (response && response.headers.get(name)) || '';
    check('./build.sh serve: the page\'s policy with frame-ancestors \'none\', nosniff',
          /script-src 'self' 'wasm-unsafe-eval'/.test(h(index, 'content-security-policy')) &&
          /frame-ancestors 'none'/.test(h(index, 'content-security-policy')) && h(index, 'x-content-type-options') === 'nosniff',
          h(index, 'content-security-policy'));
    check('./build.sh serve: a year for hashed files, no-cache for index.html and the worker, wasm as application/wasm',
          /max-age=31536000/.test(h(wasm, 'cache-control')) && h(index, 'cache-control') === 'no-cache' &&
          h(worker, 'cache-control') === 'no-cache' && h(wasm, 'content-type') === 'application/wasm',
          `${h(wasm, 'cache-control')} / ${h(index, 'cache-control')} / ${h(worker, 'cache-control')}`);
  } finally {
    serve.kill();
  }
}

// NUVO_PARTS=name,... runs only the parts named (while working on them).
const onlyParts = process.env.NUVO_PARTS ? process.env.NUVO_PARTS.split(',') : null;
const browsers = [['Chromium', () => chromium.launch({ executablePath: chromiumPath })]];
if (existsSync(firefoxPath)) browsers.push(['Firefox', launchFirefox]);
try {
  for (const [name, launch] of browsers) {
    browserName = name;
    const browser = await launch();
    try {
      const parts = [['the journeys', journeys], ['the window sizes', layouts], ['screen readers and the keyboard', readersAndKeyboard],
                     ['the pointer', pointerJourneys], ['axe', axeChecks]];
      if (name === 'Chromium') {
        parts.push(['touch devices', touch], ['every key within reach', reach], ['the page basics', pageBasics], ['one build after another', updates],
                   ['the browser at rest', idleCpu], ['Lighthouse', () => lighthouseChecks()]);
      }
      for (const [what, run] of parts.filter(([w]) => !onlyParts || onlyParts.some((p) => w.includes(p)))) {
        try {
          await run(browser);
        } catch (error) {
          check(`${what} ran to their end`, false, String(error).split('\n')[0]);
        }
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}

// --- size ----------------------------------------------------------------------------
const gz = (name) => gzipSync(readFileSync(join(siteDir, name)), { level: 9 }).length;
browserName = 'page';
figure('.wasm + scripts, gzipped', readdirSync(siteDir).filter((n) => /\.(wasm|js)$/.test(n) && !n.startsWith('service-worker')).reduce((sum, n) => sum + gz(n), 0) / 1024, 'KB', 80);

console.log('\nfigure                                                          measured        goal');
for (const f of figures) {
  console.log(`${f.ok ? ' ' : f.gate ? '!' : '~'} ${f.what.padEnd(60)} ${f.measured.toFixed(2).padStart(9)} ${f.unit.padEnd(7)} ${f.atMost ? '<=' : '>='} ${f.goal}`);
}
console.log(failures.length ? `\n${failures.length} failed: ${failures.join('; ')}` : '\nevery check and figure passed');
process.exit(failures.length ? 1 : 0);
