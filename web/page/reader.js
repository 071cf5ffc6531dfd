// The screen as text for a screen reader: one element a row, in reading
// order; after each picture, once the program waits for a key, the rows
// that changed and the prompt line are announced (politely) in the live
// region.
import { stats } from './program.js';

const rowsText = document.getElementById('rows');
const itemsGroup = document.getElementById('items');
const changes = document.getElementById('changes');
const decoder = new TextDecoder();

let rowElements = [];
const changedRows = new Set();
// Said once with the next announcement: what the page itself has to tell
// (a paste cut short).
const notes = [];

export function setRows(count) {
  rowsText.replaceChildren();
  rowElements = [];
  for (let i = 0; i < count; i++) {
    const row = document.createElement('div');
    rowsText.appendChild(row);
    rowElements.push(row);
  }
  changedRows.clear();
  for (const button of itemsGroup.children) placeButton(button);
}

export function setRowText(row, buffer, text, length) {
  const element = rowElements[row - 1];
  if (!element) return;
  element.textContent = decoder.decode(new Uint8Array(buffer, text, length));
  changedRows.add(row);
}

export function note(sentence) {
  notes.push(sentence);
}

export function announce() {
  if (changedRows.size === 0 && notes.length === 0) return;
  const promptRow = stats.cursor ? stats.cursor.y / 16 + 1 : 0;
  const lines = [...changedRows].filter((r) => r !== promptRow).sort((a, b) => a - b)
    .map((r) => rowElements[r - 1].textContent.trim()).filter((t) => t !== '');
  if (promptRow && rowElements[promptRow - 1]) lines.push(rowElements[promptRow - 1].textContent.trim());
  lines.push(...notes.splice(0));
  changedRows.clear();
  changes.replaceChildren(...lines.map((line) => {
    const p = document.createElement('div');
    p.textContent = line;
    return p;
  }));
}

// The screen's rows as text, one line each (what "Copy screen" copies).
export function screenText() {
  return rowElements.map((row) => row.textContent).join('\n') + '\n';
}

export function clearText() {
  for (const row of rowElements) row.textContent = '';
  notes.length = 0;
  changes.replaceChildren();
}

// The current screen's items as buttons, in reading order after the rows,
// each named by its word: a screen reader's user chooses one as a tap
// would. Each lies, unseen, over its item on the picture, so that a
// finger exploring the picture finds it there and a click on it chooses
// it. They are out of the Tab order (the picture has Tab), and are
// replaced only where they changed, so that a reader's place holds. A
// pointer pressing one leaves the focus with the picture.
export function setItemButtons(items, choose, keepFocus) {
  const buttons = [...itemsGroup.children];
  items.forEach((item, i) => {
    let button = buttons[i];
    if (!button) {
      button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        button.pressed = true;
        keepFocus(e);
      });
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.addEventListener('click', (e) => {
        if (button.item) choose(button.item, e);
        button.pressed = false;
      });
      itemsGroup.appendChild(button);
    }
    button.item = item;
    if (button.textContent !== item.name) button.textContent = item.name;
    placeButton(button);
  });
  for (const extra of buttons.slice(items.length)) extra.remove();
}

// Over its item's cells, in shares of the picture (whose rows may change
// after the items: a new mode is told after them).
function placeButton(button) {
  const item = button.item;
  const rows = Math.max(1, rowElements.length);
  Object.assign(button.style, {
    left: (100 * (item.first - 1) / 80) + '%', width: (100 * (item.last - item.first + 1) / 80) + '%',
    top: (100 * (item.row - 1) / rows) + '%', height: (100 * (item.lastRow - item.row + 1) / rows) + '%',
  });
}
