// The panel under or beside the picture (web/page/bar.js, keys.js,
// notice.js, copy.js): the keyboard stays with the picture after a click
// on the bar, and with a keyboard user on it; "Copy screen" and
// Ctrl+Shift+C copy the rows and say so; every key of the row and every
// control of the bar within reach on a phone upright and on its side,
// with and without its keyboard up, and a tablet.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  atDesktop, boxOf, browserName, check, chord, figure, idle, outputDir, overlap, rowsText, sceneTime, showBox, timeZone, type, url,
  violations, waitForRows, watchPolicy,
} from '../harness.mjs';

const focused = (page) => page.evaluate(() => document.activeElement.id);
const noticeText = (page) => page.evaluate(() => document.getElementById('notice').textContent);

async function barControls(browser) {
  const { context, page } = await atDesktop(browser);
  if (context.grantPermissions) await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
  // A click on "Full screen", then g and Enter: Games opens; Enter does not
  // press the button again.
  await page.click('#fullscreen');
  await page.waitForTimeout(100);
  check('after a click on "Full screen" the picture has the keyboard', (await focused(page)) === 'frame', await focused(page));
  await type(page, 'g\r');
  await waitForRows(page, 'Solitare').catch(() => {});
  check('after a click on "Full screen", g and Enter open Games', (await rowsText(page)).some((r) => r.includes('Solitare')));
  if (browserName === 'Chromium') {
    check('... and Enter did not press the button again (still full screen)',
          await page.evaluate(() => document.fullscreenElement !== null));
    await page.click('#fullscreen');
    await page.waitForTimeout(100);
  }
  await type(page, 'b\r');
  // The same for "Keys": Enter after a click on it does not hide the row again.
  await page.click('#show-keys');
  await page.waitForTimeout(50);
  const shownByClick = await page.evaluate(() => !document.getElementById('keys').hidden);
  await type(page, 'g\r');
  check('after a click on "Keys" the row shows, the picture has the keyboard, and Enter leaves the row shown',
        shownByClick && (await focused(page)) === 'frame' && (await page.evaluate(() => !document.getElementById('keys').hidden)) &&
        (await rowsText(page)).some((r) => r.includes('Solitare')));
  await page.click('#show-keys');
  await type(page, 'b\r');
  // A keyboard user on the bar keeps his place: Enter on "Keys" twice.
  await chord(page, 'Alt+Shift+KeyL');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  check('Alt+Shift+L, then Enter twice on "Keys": the focus stays on it, the row shown and hidden again',
        (await focused(page)) === 'show-keys' && (await page.evaluate(() => document.getElementById('keys').hidden)));
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  const onCopy = await focused(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('notice').textContent !== '', null, { timeout: 5000 }).catch(() => {});
  check('"Copy screen" reached by Tab and pressed by Enter: a notice says so; the focus stays on it',
        onCopy === 'copy-screen' && /copied/.test(await noticeText(page)) && (await focused(page)) === 'copy-screen',
        `${onCopy}, "${await noticeText(page)}"`);
  if (browserName === 'Chromium') {
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const lines = copied.split('\n');
    check('the screen copied as text: its 30 rows, the menu bar and the prompt among them',
          lines.length === 31 && /File\s+Options\s+Help/.test(lines[1]) && lines[1].includes('Command:') && lines[30] === '',
          JSON.stringify(lines.slice(0, 2)));
    check('the notice is seen (in the bar, in the hint\'s place)',
          await page.evaluate(() => {
            const r = document.getElementById('notice').getBoundingClientRect();
            return r.width > 20 && r.height > 0 && document.getElementById('hint').hidden;
          }));
    // Ctrl+Shift+C in the picture copies too, and types nothing.
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.click('#frame', { position: { x: 5, y: 5 } });
    await idle(page);
    const draws = await page.evaluate(() => window.nuvoStats.draws);
    await chord(page, 'Control+Shift+KeyC');
    await page.waitForTimeout(200);
    const again = await page.evaluate(() => navigator.clipboard.readText());
    check('Ctrl+Shift+C in the picture copies the screen and types nothing',
          again.split('\n').length === 31 && (await page.evaluate(() => window.nuvoStats.draws)) === draws &&
          (await focused(page)) === 'frame', `${again.length} characters`);
  }
  check('the bar: no Content-Security-Policy violation', (await violations(page)).length === 0, (await violations(page)).join('; '));
  await context.close();
}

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
        .filter((b) => b.getClientRects().length > 0).map((b) => b.dataset.key || b.id));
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
      if (keyboardUp && size.width > size.height) {
        // On its side with its keyboard up: the key row goes where it would
        // need a scroll (a phone's), the bar stands beside the picture
        // without one, the picture keeps the height.
        const room = await page.evaluate(() => ({ keys: document.getElementById('keys').getClientRects().length > 0,
                                                   scrolls: document.getElementById('panel').classList.contains('scrolls') }));
        check(`${device.name} ${size.width} x ${size.height} (its keyboard up): ${device.name.includes('phone') ? 'the key row gives way, ' : ''}the panel beside the picture needs no scroll`,
              (device.name.includes('phone') ? !room.keys : room.keys) && !room.scrolls && panel.x >= picture.x + picture.w,
              `${JSON.stringify(room)}, panel ${showBox(panel)}`);
        figure(`${device.name} ${size.width} x ${size.height} (its keyboard up): the picture's height, share of the window's`,
               100 * picture.h / size.height, '%', 99, false);
        figure(`${device.name} ${size.width} x ${size.height} (its keyboard up): a row's height`, picture.h / 30, 'px', 6.5, false, false);
      }
      check(`${what}: the picture whole in the window, clear of the keys`, picture.y >= 0 && picture.y + picture.h <= size.height + 0.5 &&
            !overlap(picture, panel), `${showBox(picture)}, panel ${showBox(panel)}`);
    }
    check(`${device.name}: no Content-Security-Policy violation`, (await violations(page)).length === 0, (await violations(page)).join('; '));
    await context.close();
  }
}

export const parts = [
  { name: 'the bar', run: barControls },
  { name: 'every key within reach', run: reach, browsers: ['Chromium'] },
];
