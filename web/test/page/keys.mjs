// The keyboard (web/page/keys.js): Alt codes entered on release, the keys
// the browser keeps (zoom, F11), Alt+Shift+L out of the picture and Tab
// back, Ctrl+V as the program's code 22, Ctrl+Pause as Ctrl+Break; on a
// phone and a tablet the device's keyboard through input events alone and
// the row of PC keys with its latches.
import { writeFileSync } from 'node:fs';
import {
  atDesktop, boxOf, check, chord, everSpoken, figure, idle, overlap, rowsText, same, showBox, stats, timeZone, type, url,
  violations, waitForRows, watchPolicy, watchSpoken,
} from '../harness.mjs';

async function keyboard(browser) {
  const { context, page } = await atDesktop(browser);
  // --- Ctrl+Pause is Ctrl+Break ---------------------------------------------------------
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await idle(page);
  await page.waitForTimeout(300);
  await same(page, 'break', 'Ctrl+Pause at the prompt: the break report');
  await page.keyboard.press('k');
  await page.waitForFunction(() => window.nuvoStats.ended);
  check('Ctrl+Pause: then status 0', (await stats(page)).status === 0);
  await page.click('#again');
  await idle(page);
  await page.keyboard.press('Shift');
  await idle(page);

  // --- Alt+3 on release ------------------------------------------------------------------
  await page.keyboard.down('Alt');
  await page.keyboard.press('Digit3');
  await page.waitForTimeout(50);
  check('Alt+3: nothing entered while Alt is held', (await stats(page)).cursor.x === 77 * 8);
  await page.keyboard.up('Alt');
  await idle(page);
  await same(page, 'desktop-heart', 'Alt+3 released entered the heart');
  await type(page, '\b');

  // --- keys the browser keeps: zoom and F11, whatever has the focus -------------------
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

  // --- leaving the picture by the keyboard, and coming back ------------------------------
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

  // --- Ctrl+V is code 22 -------------------------------------------------------------------
  await chord(page, 'Control+v');
  await waitForRows(page, '\u25AC').catch(() => {});
  check('Ctrl+V is the program\'s code 22 (\u25AC)', (await rowsText(page)).join('').includes('\u25AC'), (await rowsText(page))[1]);
  await type(page, '\b');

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

export const parts = [
  { name: 'the keyboard', run: keyboard },
  { name: 'touch devices', run: touch, browsers: ['Chromium'] },
];
