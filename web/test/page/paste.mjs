// A paste (web/page/paste.js), as the browser's menu or Ctrl+Shift+V gives
// it to the picture: typed by the program's paste rule at its pace (a line
// break as Enter, control characters dropped, typographic quotes and dashes
// as plain ones), at most 4,096 characters waiting, the rest dropped and
// said so, on the page and in the live region.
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

  // A Ctrl+C and an Esc are nothing, curly quotes are plain ones: the line
  // shows "f" between plain quotes, and Enter opens the File menu.
  await pasteText(page, '\u0003\u001b\u201cf\u201d');
  await idle(page);
  await waitForRows(page, 'Command:? "f"');
  const echoed = (await rowsText(page)).some((r) => r.includes('Command:? "f"'));
  await type(page, '\r');
  await waitForRows(page, 'Rename');
  const rows = await rowsText(page);
  check('a paste of Ctrl+C, Esc and \u201cf\u201d: typed as "f" (plain quotes), then Enter: the File menu, no break report',
        echoed && rows.some((r) => r.includes('Rename')) && !rows.some((r) => r.includes('Break')));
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
  // For a sighted user the bar says it too, in the hint's place.
  const shown = await page.evaluate(() => {
    const notice = document.getElementById('notice');
    const box = notice ? notice.getBoundingClientRect() : { width: 0, height: 0 };
    return box.width > 0 && box.height > 0 ? notice.textContent : '';
  });
  check('the cut paste is shown on the page too, in the bar', shown.includes('5904 characters dropped'), shown);
  check('paste: no Content-Security-Policy violation', (await violations(page)).length === 0, (await violations(page)).join('; '));
  await context.close();
}

export const parts = [
  { name: 'the paste', run: pastes, browsers: ['Chromium'] },
];
