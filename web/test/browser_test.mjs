// The web page in real browsers (Debian's Chromium through playwright-core,
// Debian's Firefox ESR through puppeteer-core when it is installed): the
// journeys a person takes, each picture compared pixel for pixel with the
// picture tool's PNG of the same scene, and the figures printed beside their
// goals.
//
//   node browser_test.mjs SITE_DIR PICTURES_DIR
//
// PICTURES_DIR holds the tool's PNGs of the scenes splash, desktop,
// desktop-heart, out-of-stack and break. The test serves SITE_DIR itself on
// 127.0.0.1 and stops the server at the end; it sets the browser's time zone
// and clock. Exit status 0 when every check and figure passed. With
// NUVO_SHOTS=DIR the window-size journeys leave their screenshots in DIR.
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize } from 'node:path';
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
function figure(what, measured, unit, goal, atMost = true) {
  const ok = atMost ? measured <= goal : measured >= goal;
  figures.push({ what: `${browserName}: ${what}`, measured, unit, goal, ok, atMost });
  if (!ok) failures.push(`${browserName}: ${what}`);
}

// --- a static server, as any web host would be: no special headers --------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
  const file = join(siteDir, path === '' ? 'index.html' : path);
  try {
    const body = readFileSync(file);
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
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

// What the page shows: the picture canvas with the cursor's cell over it.
async function shown(page) {
  const data = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    const pixels = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height);
    const c = window.nuvoStats.cursor;
    if (c) {
      const cell = document.getElementById('cursor').getContext('2d').getImageData(0, 0, c.w, c.h);
      for (let y = 0; y < c.h; y++) {
        for (let x = 0; x < c.w * 4; x++) pixels.data[((c.y + y) * screen.width + c.x) * 4 + x] = cell.data[y * c.w * 4 + x];
      }
    }
    let text = '';
    for (let i = 0; i < pixels.data.length; i += 1) text += String.fromCharCode(pixels.data[i]);
    return { width: screen.width, height: screen.height, pixels: btoa(text) };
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
      document.dispatchEvent(new KeyboardEvent('keydown', init));
      document.dispatchEvent(new KeyboardEvent('keyup', init));
    }
  }, text);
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
  figure(`splash visible after navigation${browserName === 'Firefox' ? ' (reload)' : ''}`, start.firstWait, 'ms', 150);
  check('the canvas has the focus', await page.evaluate(() => document.activeElement.id === 'screen'));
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
  figure('key to redrawn canvas, slowest of 6', Math.max(...delays), 'ms', 16);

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
  await clockPage.keyboard.press('Shift');
  await idle(clockPage);

  // --- idle at a prompt: nothing runs ------------------------------------------------
  const before = await clockPage.evaluate(() => [window.__callbacks.ran, window.nuvoStats.draws]);
  await clockPage.waitForTimeout(1500);
  const after = await clockPage.evaluate(() => [window.__callbacks.ran, window.nuvoStats.draws]);
  figure('idle at a prompt: timer and frame callbacks in 1.5 s', after[0] - before[0], '', 0);
  check('idle at a prompt: nothing drawn', after[1] === before[1]);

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
// Both modes fill one 4:3 box, mode 12's 640 x 480 at the largest whole scale
// that fits (a fraction below 1x), centred on black; the line under the
// picture takes no room from it.
function expectedBox(width, height) {
  const fit = Math.min(width / 640, height / 480);
  const scale = fit >= 1 ? Math.floor(fit) : fit;
  const w = 640 * scale, h = 480 * scale;
  return { x: (width - w) / 2, y: (height - h) / 2, w, h };
}
const near = (a, b) => Math.abs(a.x - b.x) <= 1 && Math.abs(a.y - b.y) <= 1 && Math.abs(a.w - b.w) <= 1 && Math.abs(a.h - b.h) <= 1;
const showBox = (b) => `${b.w.toFixed(1)} x ${b.h.toFixed(1)} at ${b.x.toFixed(1)}, ${b.y.toFixed(1)}`;
const boxOf = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
}, selector);

// The window as the browser shows it: inside the box only the colours the
// canvases hold (nearest pixel, no smoothing), outside it black.
async function crisp(page, size, box, what) {
  const colours = new Set(await page.evaluate(() => {
    const found = new Set([0]);
    for (const id of ['screen', 'blink', 'cursor']) {
      const c = document.getElementById(id);
      if (!c.width || !c.height) continue;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 0; i < d.length; i += 4) if (d[i + 3]) found.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    }
    return [...found];
  }));
  const png = await page.screenshot();
  if (process.env.NUVO_SHOTS) writeFileSync(join(process.env.NUVO_SHOTS, `${browserName}-${size.width}x${size.height}-${what}.png`), png);
  const shot = readPng(png);
  let foreign = 0, lit = 0;
  const x0 = Math.round(box.x), y0 = Math.round(box.y), x1 = Math.round(box.x + box.w), y1 = Math.round(box.y + box.h);
  for (let y = 0; y < shot.height; y++) {
    for (let x = 0; x < shot.width; x++) {
      const i = 4 * (y * shot.width + x);
      const rgb = (shot.rgba[i] << 16) | (shot.rgba[i + 1] << 8) | shot.rgba[i + 2];
      if (x >= x0 && x < x1 && y >= y0 && y < y1) foreign += colours.has(rgb) ? 0 : 1;
      else lit += rgb ? 1 : 0;
    }
  }
  check(`${size.width} x ${size.height}, ${what}: crisp in its box, black around it`, foreign === 0 && lit === 0,
        `${shot.width} x ${shot.height} shown, ${foreign} pixels of other colours in the box, ${lit} lit outside`);
}

async function layouts(browser) {
  const sizes = [{ width: 1280, height: 960 }, { width: 1300, height: 1000 }, { width: 1920, height: 1080 },
                 { width: 800, height: 600 }, { width: 600, height: 400 }];
  for (const size of sizes) {
    const context = await browser.newContext({ timezoneId: timeZone, viewport: size });
    const page = await context.newPage();
    page.on('pageerror', (e) => check('no error on the page', false, e.message));
    await page.clock.setFixedTime(sceneTime);
    await page.goto(url);
    await idle(page);
    const want = expectedBox(size.width, size.height);
    const notice = await boxOf(page, '#screen');
    await crisp(page, size, notice, 'notice');
    await page.keyboard.press('Shift');
    await idle(page);
    const desktop = await boxOf(page, '#screen');
    await crisp(page, size, desktop, 'desktop');
    check(`${size.width} x ${size.height}: notice and desktop in the centred 4:3 box ${showBox(want)}`,
          near(notice, want) && near(desktop, want), `notice ${showBox(notice)}, desktop ${showBox(desktop)}`);
    // The end line, shown after the end, is in the window: below the box
    // where there is black enough, else over the blank picture.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.nuvoStats.ended);
    const line = await boxOf(page, '#end');
    const below = size.height - (want.y + want.h);
    check(`${size.width} x ${size.height}: the end line is in the window${below >= 40 ? ', under the picture' : ''}`,
          line.h > 0 && line.y >= 0 && line.y + line.h <= size.height && (below < 40 || line.y >= want.y + want.h) &&
          near(await boxOf(page, '#screen'), want), showBox(line));
    await context.close();
  }
  // A window resized while the program runs: the box follows.
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 800, height: 600 } });
  const page = await context.newPage();
  await page.goto(url);
  await idle(page);
  await page.setViewportSize({ width: 1400, height: 1100 });
  await page.waitForTimeout(200);
  const resized = await boxOf(page, '#screen');
  check('800 x 600 resized to 1400 x 1100: the box follows', near(resized, expectedBox(1400, 1100)), showBox(resized));
  await context.close();
}

const browsers = [['Chromium', () => chromium.launch({ executablePath: chromiumPath })]];
if (existsSync(firefoxPath)) browsers.push(['Firefox', launchFirefox]);
try {
  for (const [name, launch] of browsers) {
    browserName = name;
    const browser = await launch();
    try {
      for (const [what, run] of [['the journeys', journeys], ['the window sizes', layouts]]) {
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
figure('.wasm + scripts, gzipped', (gz('nuvo.wasm') + gz('nuvo.js') + gz('page.js')) / 1024, 'KB', 80);

console.log('\nfigure                                                          measured        goal');
for (const f of figures) {
  console.log(`${f.ok ? ' ' : '!'} ${f.what.padEnd(60)} ${f.measured.toFixed(2).padStart(9)} ${f.unit.padEnd(7)} ${f.atMost ? '<=' : '>='} ${f.goal}`);
}
console.log(failures.length ? `\n${failures.length} failed: ${failures.join('; ')}` : '\nevery check and figure passed');
process.exit(failures.length ? 1 : 0);
