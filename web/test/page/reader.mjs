// The screen for a screen reader (web/page/reader.js): the rows as text in
// the accessibility tree, the picture's name and description, and the
// polite announcement of what changed once the program waits for a key,
// and once for a timed wait (a notice, the Clock); the boards' cards as
// words.
import { atDesktop, browserName, check, idle, rowsText, spoken, type, waitForRows, watchSpoken } from '../harness.mjs';

async function readers(browser) {
  const { context, page } = await atDesktop(browser);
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
  await context.close();
}

// What a timed wait shows is said, once: "FILE NOT FOUND" while it stands,
// the Clock when it opens (and not at each of its seconds); the dealt
// table's cards read as words.
async function timedAndCards(browser) {
  const { context, page } = await atDesktop(browser, {}, [watchSpoken], null);  // the Clock's seconds go by
  const saidSince = async (count) => page.evaluate((n) => window.__spoken.slice(n), count);
  const spokenCount = () => page.evaluate(() => window.__spoken.length);
  await type(page, 'f\r');
  await type(page, 'f\r');
  await type(page, 'abc');
  let from = await spokenCount();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('changes').textContent.includes('FILE NOT FOUND'), null, { timeout: 1500 })
    .catch(() => {});
  const during = await spoken(page);
  await idle(page);
  const notice = await saidSince(from);
  check('"FILE NOT FOUND" is said while it stands, once, then the new desktop',
        during.includes('FILE NOT FOUND') && notice.filter((t) => t.includes('FILE NOT FOUND')).length === 1 &&
        (await spoken(page)).includes('Command:'), notice.join(' | '));

  await type(page, 'a\r');
  await type(page, 'c');
  from = await spokenCount();
  const frames = (await page.evaluate(() => window.nuvoStats.frames));
  await page.keyboard.press('Enter');
  await page.waitForTimeout(3500);
  const clock = await saidSince(from);
  const ticked = (await page.evaluate(() => window.nuvoStats.frames)) - frames;
  check('the Clock is said when it opens, and not again at each of its seconds',
        clock.length === 1 && clock[0].includes('Hold ALT') && ticked >= 3, `${ticked} pictures; said: ${clock.join(' | ')}`);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Digit1');
  await page.keyboard.up('Alt');
  await idle(page);
  await type(page, 'b\r');

  // Games, Solitare, its File menu, Deal.
  await type(page, 'g\r');
  await type(page, 'o\r');
  await type(page, 'l\r');
  from = await spokenCount();
  await type(page, 'd\r');
  const cards = (await rowsText(page)).join('\n').match(/card/g) || [];
  const dealt = (await saidSince(from)).join(' ');
  check('the dealt table: its four cards read as "card" in the rows, and are said',
        cards.length === 4 && (dealt.match(/card/g) || []).length === 4, `${cards.length} in the rows; said: ${dealt}`);
  await context.close();
}

export const parts = [
  { name: 'screen readers', run: readers },
  { name: 'screen readers: timed waits and cards', run: timedAndCards },
];
