// What every part of the browser test shares: the checks and figures, the
// static server (a careful host), the browsers (Chromium through
// playwright-core, Firefox through puppeteer-core) and the few steps the
// journeys are made of (wait for a prompt, type, compare the canvas with a
// picture of the picture tool's). browser_test.mjs runs the parts.
import puppeteer from 'puppeteer-core';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { basename, dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { readPng } from './png.mjs';

export const [siteDir, picturesDir] = process.argv.slice(2);
if (!siteDir || !picturesDir) {
  console.error('usage: node browser_test.mjs SITE_DIR PICTURES_DIR');
  process.exit(2);
}
export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const chromiumPath = process.env.NUVO_CHROMIUM || '/usr/bin/chromium';
export const firefoxPath = process.env.NUVO_FIREFOX || '/usr/bin/firefox-esr';
// The picture tool's scenes are at 13:45:07 on 9 May 2024, local time.
export const timeZone = 'America/New_York';
export const sceneTime = new Date('2024-05-09T13:45:07-04:00');
// Where the devices' screenshots go.
export const outputDir = process.env.NUVO_OUTPUT || resolve(siteDir, '..', 'browser-test');

// --- checks and figures -----------------------------------------------------------
export const failures = [];
export const figures = [];
export let browserName = '';
export function setBrowserName(name) { browserName = name; }
export function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${browserName}: ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures.push(`${browserName}: ${what}`);
}
// A figure that is not a gate is printed beside its goal (marked ~ when it
// misses it) without failing the run: for what the machine, not the page,
// decides, and for every time measured (a busy machine makes any page slow).
export function figure(what, measured, unit, goal, atMost = true, gate = true) {
  const ok = atMost ? measured <= goal : measured >= goal;
  figures.push({ what: `${browserName}: ${what}`, measured, unit, goal, ok, atMost, gate });
  if (!ok && gate) failures.push(`${browserName}: ${what}`);
}

// --- a static server, as a careful host would be -------------------------------
// The headers of ./build.sh serve (tools/serve.py): the page's policy with
// frame-ancestors 'none', nosniff, a year's cache lifetime for the files
// named by their content hash and none for index.html and the worker; and,
// as doc/browser.md asks of a host, a file's precompressed form (NAME.br,
// NAME.gz beside it) to a browser that accepts it. The folder it serves
// can change between visits (a new build).
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const hashedName = /^[\w-]+\.[0-9a-f]{12}\.[\w.]+$/;
let served = siteDir;
export function serveFolder(dir) { served = dir; }
export const requested = [];  // the paths asked of the server, in order
export const encodings = [];  // [path, the encoding it was sent in ('' for none)] of each file sent
export const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
  requested.push(path);
  const file = join(served, path === '' ? 'index.html' : path);
  try {
    let body = readFileSync(file);
    const accepted = (request.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
    const encoding = ['br', 'gzip'].find((e) => accepted.includes(e) && existsSync(`${file}.${e === 'br' ? 'br' : 'gz'}`));
    if (encoding) body = readFileSync(`${file}.${encoding === 'br' ? 'br' : 'gz'}`);
    encodings.push([path, encoding || '']);
    const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(readFileSync(join(served, 'index.html'), 'utf8'));
    response.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Security-Policy': `${policy ? policy[1] : "default-src 'self'"}; frame-ancestors 'none'`,
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': hashedName.test(basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ...(encoding ? { 'Content-Encoding': encoding } : {}),
      Vary: 'Accept-Encoding',
    });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
export const url = `http://127.0.0.1:${server.address().port}/`;

// --- what the page is asked and tells ------------------------------------------------
// Counts every timer and animation-frame callback the page runs.
export function countCallbacks() {
  const counts = window.__callbacks = { ran: 0 };
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      return original.call(window, function (...args) { counts.ran++; return callback.apply(this, args); }, ...rest);
    };
  }
}

// Every text the live region was given, in order.
export function watchSpoken() {
  window.__spoken = [];
  document.addEventListener('DOMContentLoaded', () => {
    const region = document.getElementById('changes');
    new MutationObserver(() => window.__spoken.push(region.textContent)).observe(region, { childList: true, subtree: true });
  });
}
export const everSpoken = (page) => page.evaluate(() => window.__spoken.join(' | '));
export const spoken = (page) => page.textContent('#changes');

export function watchPolicy() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`));
}
export const violations = (page) => page.evaluate(() => window.__violations);
export const rowsText = (page) => page.evaluate(() => [...document.querySelectorAll('#rows > div')].map((r) => r.textContent));
export const waitForRows = (page, text) => page.waitForFunction(
  (t) => [...document.querySelectorAll('#rows > div')].some((r) => r.textContent.includes(t)), text, { timeout: 10000 });

export const idle = (page) => page.waitForFunction(() => window.nuvoStats.idle, null, { timeout: 20000 });
export const stats = (page) => page.evaluate(() => ({ ...window.nuvoStats }));
export async function type(page, text) {
  for (const ch of text) await page.keyboard.press({ '\r': 'Enter', '\b': 'Backspace' }[ch] || ch);
  await idle(page);
}

// Keys dispatched straight into the page, for the thousands of the deep chain.
export async function dispatch(page, text) {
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
export async function chord(page, combo) {
  const keys = combo.split('+');
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
}

// A page at the desktop: loaded in a new context (its clock at the scenes'
// time, or the real one when clockAt is null), the notice ended by a lone
// Shift. An error on the page fails a check.
export async function atDesktop(browser, options = {}, init = [], clockAt = sceneTime) {
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 }, ...options });
  const page = await context.newPage();
  page.on('pageerror', (e) => check('no error on the page', false, e.message));
  for (const script of [watchPolicy, ...init]) await page.addInitScript(script);
  if (clockAt) await page.clock.setFixedTime(clockAt);
  await page.goto(url);
  await idle(page);
  await page.keyboard.press('Shift');
  await idle(page);
  return { context, page };
}

// --- the canvas against the picture tool's scenes ------------------------------------
export const picture = (name) => readPng(readFileSync(join(picturesDir, name + '.png')));

// What the program drew: the picture (as the program drew it, before the page
// enlarges it) with the cursor's cell over it.
export async function shown(page) {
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

export async function same(page, name, what) {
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

// --- boxes on the page -----------------------------------------------------------------
export const showBox = (b) => `${b.w.toFixed(1)} x ${b.h.toFixed(1)} at ${b.x.toFixed(1)}, ${b.y.toFixed(1)}`;
export const boxOf = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
}, selector);
export const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

// --- the browser's processes --------------------------------------------------------------
// The CPU time (seconds) of this process's descendants, the browser's
// processes, each by its pid.
export function browserTimes() {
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
export function cpuBetween(before, after) {
  let total = 0;
  for (const [pid, t] of after) total += t - (before.get(pid) || 0);
  return total;
}
export function browserCpu() {
  let total = 0;
  for (const t of browserTimes().values()) total += t;
  return total;
}

// --- Firefox ---------------------------------------------------------------------------
// Firefox through Puppeteer (WebDriver BiDi), given the few calls of
// Playwright's the journeys use.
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

export async function launchFirefox() {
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
