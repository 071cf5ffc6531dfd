// The page as checkers see it: axe (axe-core) and Lighthouse.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { browserName, check, chromiumPath, figure, idle, timeZone, url } from './harness.mjs';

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

export const parts = [
  { name: 'axe', run: axeChecks },
  { name: 'Lighthouse', run: () => lighthouseChecks(), browsers: ['Chromium'] },
];
