// A paste (web/page/paste.js), as the browser's menu or Ctrl+Shift+V gives
// it to the picture: typed at the program's pace, a line break as Enter,
// at most 4,096 characters waiting, the rest dropped and said so.
// (Firefox gives a paste event made by a script no text: Chromium only.)
import { atDesktop, check, everSpoken, idle, rowsText, stats, type, violations, waitForRows, watchSpoken } from '../harness.mjs';

export async function pasteText(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

async function pastes(browser) {
  const { context, page } = await atDesktop(browser, {}, [watchSpoken]);
  await pasteText(page, 'f\n');
  await idle(page);
  await waitForRows(page, 'Rename');
  check('a paste of "f\\n" opens the File menu', (await rowsText(page)).some((r) => r.includes('Rename')));
  await type(page, 'x\r');
  await type(page, 'n\r');

  // 10,000 characters (Options, Reload 2,500 times): the first 4,096 are
  // typed, each taken by the program (no beep of a full keyboard buffer).
  const before = await stats(page);
  await pasteText(page, 'i\nl\n'.repeat(2500));
  await idle(page);
  const pasted = await stats(page);
  const typed = pasted.pasted - before.pasted;
  check('a paste of 10,000 characters types 4,096, no beep of a full buffer', typed === 4096 && pasted.beeps === 0,
        `${typed} typed, ${pasted.beeps} beeps`);
  check('the paste\'s 5,904 characters past the cap were dropped, and the live region said so',
        pasted.dropped === 5904 && (await everSpoken(page)).includes('5904 characters dropped'), `${pasted.dropped} dropped`);
  check('paste: no Content-Security-Policy violation', (await violations(page)).length === 0, (await violations(page)).join('; '));
  await context.close();
}

export const parts = [
  { name: 'the paste', run: pastes, browsers: ['Chromium'] },
];
