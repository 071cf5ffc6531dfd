// The pointer on the picture (web/page/pointer.js): the journey from the
// start-up notice to the Clock and back to the desktop without a key, on a
// phone by taps, at 1280 x 800 by a mouse, and through the accessibility
// tree's item buttons. The picture is the same as the typed journey's at
// each end.
import { boxOf, browserName, check, idle, same, sceneTime, stats, timeZone, url } from '../harness.mjs';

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
    if (!tree) {
      // Each item's button lies over its item: what a finger exploring the
      // picture (or the pointer) finds there is the button of that name.
      const found = [];
      for (const name of names) {
        const p = await itemPoint(page, name);
        found.push(await page.evaluate(({ x, y, name }) => {
          const hit = document.elementFromPoint(x, y);
          if (hit && hit.closest('#items button')) return hit.textContent;
          const b = [...document.querySelectorAll('#items button')].find((e) => e.textContent === name).getBoundingClientRect();
          return `${hit ? hit.id || hit.tagName : 'nothing'} at ${x.toFixed(0)},${y.toFixed(0)} (button ${b.left.toFixed(0)},${b.top.toFixed(0)} ${b.width.toFixed(0)}x${b.height.toFixed(0)})`;
        }, { ...p, name }));
      }
      check(`${way.name}: at each item's middle lies its button`, found.every((f, i) => f === names[i]),
            found.filter((f, i) => f !== names[i]).join(', '));
    }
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
      const cursorAt = (p) => page.evaluate(({ x, y }) => getComputedStyle(document.elementFromPoint(x, y)).cursor, p);
      await page.mouse.move(file.x, file.y);
      const over = await cursorAt(file);
      const offPoint = { x: box.x + box.w * 0.5, y: box.y + box.h * 0.45 };
      await page.mouse.move(offPoint.x, offPoint.y);
      const off = await cursorAt(offPoint);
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
    if (mouse) check(`${way.name}: after the clicks the picture has the keyboard`, (await page.evaluate(() => document.activeElement.id)) === 'frame');
    await context.close();
  }
}

export const parts = [
  { name: 'the pointer', run: pointerJourneys },
];
