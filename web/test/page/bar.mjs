// The panel under or beside the picture (web/page/bar.js, keys.js): every
// key of the row and every control of the bar within reach on a phone
// upright and on its side, with and without its keyboard up, and a tablet.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { boxOf, check, idle, outputDir, overlap, sceneTime, showBox, timeZone, url, violations, watchPolicy } from '../harness.mjs';

// --- every key within reach ---------------------------------------------------------
// A phone upright and on its side, with and without its keyboard up (the
// window halved, as the keyboard leaves it), and a tablet: every key of the
// row and every control of the bar can be brought into the window and
// hit there, each key at least 44 x 44 CSS px with its label whole.
// Screenshots of the three devices go to the output folder.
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

export const parts = [
  { name: 'every key within reach', run: reach, browsers: ['Chromium'] },
];
