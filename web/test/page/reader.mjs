// The screen for a screen reader (web/page/reader.js): the rows as text in
// the accessibility tree, the picture's name and description, and the
// polite announcement of what changed once the program waits for a key.
import { atDesktop, browserName, check, rowsText, spoken, type, waitForRows } from '../harness.mjs';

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

export const parts = [
  { name: 'screen readers', run: readers },
];
