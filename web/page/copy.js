// "Copy screen": the screen's rows as text (the screen reader's rows, box
// and shade glyphs as blanks), one line each, onto the clipboard, and a
// notice that says so. From the bar's button and Ctrl+Shift+C.
import { screenText } from './reader.js';
import { showNotice } from './notice.js';

// The old way, for a browser without the asynchronous clipboard: a copy
// command on a selected text area made for it.
function copyByCommand(text) {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.className = 'reader';
  document.body.appendChild(area);
  const had = document.activeElement;
  area.select();
  let done = false;
  try {
    done = document.execCommand('copy');
  } catch {
    done = false;
  }
  area.remove();
  if (had && had.focus) had.focus({ preventScroll: true });
  return done;
}

export function copyScreen() {
  const text = screenText();
  const said = (done) => showNotice(done ? 'Screen copied: its 30 rows as text' : 'The screen could not be copied');
  if (!text.trim()) {
    showNotice('Nothing on the screen to copy');
    return;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).then(() => said(true), () => said(copyByCommand(text)));
  } else {
    said(copyByCommand(text));
  }
}
