// The picture (web/page/picture.js): its box at a few window sizes, sharp
// in it and black around it, following a resized window.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { readPng } from '../png.mjs';
import { boxOf, browserName, check, figure, idle, overlap, sceneTime, showBox, timeZone, url } from '../harness.mjs';

// Both modes fill one 4:3 box that fills the limiting side of the window (the
// bar of controls under it where the black around it has no room): a whole
// multiple of 640 x 480 where that reaches 90 % of the side, else the largest
// box, the picture enlarged by whole numbers and smoothly reduced to it.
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

export const parts = [
  { name: 'the window sizes', run: layouts },
];
