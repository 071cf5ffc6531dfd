// The site as a host serves it and a browser keeps it (web/page/offline.js,
// the service worker, web/hash_site.py): every file beside its
// precompressed forms, installable, each file asked for once on a first
// visit, offline after it, one build after another never mixed, and a
// page of an older build told of the new one.
import { execFileSync, spawn } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { readPng } from '../png.mjs';
import {
  check, encodings, figure, idle, picture, repo, requested, same, serveFolder, siteDir, timeZone, url, violations, watchPolicy,
} from '../harness.mjs';

const compressedForm = /\.(gz|br)$/;

// Beside each file but the pictures, NAME.gz and NAME.br of the same bytes.
function precompressed() {
  const names = readdirSync(siteDir);
  const plain = names.filter((n) => !compressedForm.test(n));
  const wrong = [];
  for (const name of plain.filter((n) => !n.endsWith('.png'))) {
    const data = readFileSync(join(siteDir, name));
    try {
      if (!gunzipSync(readFileSync(join(siteDir, name + '.gz'))).equals(data)) wrong.push(name + '.gz');
      if (!brotliDecompressSync(readFileSync(join(siteDir, name + '.br'))).equals(data)) wrong.push(name + '.br');
    } catch (error) {
      wrong.push(`${name}: ${String(error).split('\n')[0]}`);
    }
  }
  check('every file but the pictures is beside its .gz and .br, each of the same bytes',
        wrong.length === 0 && names.filter((n) => n.endsWith('.png') && names.includes(n + '.gz')).length === 0, wrong.join(', '));
}

// Installable and offline: the manifest and its icons (the picture tool's),
// the service worker's offline reload.
async function pageBasics(browser) {
  const context = await browser.newContext({ timezoneId: timeZone, viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(watchPolicy);
  requested.length = 0;
  encodings.length = 0;
  await page.goto(url);
  await idle(page);
  // The first visit: the page's files and the worker's, each asked for once
  // (the worker takes what the page loaded from the HTTP cache).
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => (await caches.keys()).length === 1 &&
    (await (await caches.open((await caches.keys())[0])).keys()).length > 10, null, { timeout: 10000 }).catch(() => {});
  await page.waitForTimeout(300);
  const asked = [...requested];
  figure(`first visit: requests (goal: the ${new Set(asked).size} files)`, asked.length, '', new Set(asked).size);
  const texts = encodings.filter(([path]) => /\.(js|css|wasm|webmanifest)$/.test(path) || path === '');
  check('first visit: every text file and the program came compressed (Content-Encoding from the .br or .gz beside it)',
        texts.length > 0 && texts.every(([, encoding]) => encoding !== ''), texts.filter(([, e]) => !e).map(([p]) => p).join(' '));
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
}

// Build A is visited; build B (page.css with one more line) is put in its
// place, under a host that lets browsers keep the hashed files a year; the
// next visit loads B's files alone, B's worker keeps only B's files, A's
// cache is gone, and offline the page is still B's.
const siteFiles = (dir) => readdirSync(dir).filter((n) => n !== 'index.html' && n !== 'service-worker.js' && !compressedForm.test(n));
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

    serveFolder(siteDir);
    await page.goto(url);
    await idle(page);
    await until('A\'s worker', async () => (await cacheNames()) === cacheNameOf(siteDir) &&
                (await page.evaluate(() => navigator.serviceWorker.controller !== null)));
    check('build A visited: its worker keeps A\'s files', (await cachedFiles()).join(' ') === [...filesA].sort().join(' '),
          await cacheNames());

    serveFolder(siteB);
    requested.length = 0;
    // A's page stays open at the desktop (Shift ended its notice) while B
    // is loaded in another tab: B's worker takes over both, and A's page
    // says, in its bar, that a new version is ready, and goes on as it was.
    await page.keyboard.press('Shift');
    await idle(page);
    const drawsA = await page.evaluate(() => window.nuvoStats.draws);
    const tabB = await context.newPage();
    await tabB.goto(url);
    await idle(tabB);
    await page.waitForFunction(() => document.getElementById('notice').textContent !== '', null, { timeout: 10000 })
      .catch(() => {});
    const told = await page.evaluate(() => [document.getElementById('notice').textContent,
                                            document.getElementById('notice-action').textContent]);
    const toldB = await tabB.evaluate(() => document.getElementById('notice').textContent);
    check('build A\'s page, open while B takes over: "A new version is ready:" with a Reload button, the game as it was',
          told[0] === 'A new version is ready:' && told[1] === 'Reload' && toldB === '' &&
          (await page.evaluate(() => window.nuvoStats.idle && document.activeElement.id === 'frame')) &&
          (await page.evaluate(() => window.nuvoStats.draws)) === drawsA,
          `A: "${told.join(' ')}", B: "${toldB}", caches ${await cacheNames()}, A's build ${await page.evaluate(() => document.querySelector('meta[name="nuvo-build"]').content)}`);
    await tabB.close();
    await Promise.all([page.waitForNavigation(), page.click('#notice-action')]);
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
    serveFolder(siteDir);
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

export const parts = [
  { name: 'the precompressed files', run: precompressed, browsers: ['Chromium'] },
  { name: 'the page basics', run: pageBasics, browsers: ['Chromium'] },
  { name: 'one build after another', run: updates, browsers: ['Chromium'] },
];
