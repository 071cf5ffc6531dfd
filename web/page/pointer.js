// The pointer on the picture (a mouse, a pen, a finger): a click or a tap on
// a cell is handed to the program as a press there, and the program decides
// what it types. The cell is found through the same box the picture is
// drawn in. On touch and pen only a tap counts: a drag or a long press is
// not one. Over an item the pointer's shape says it can be clicked; the
// picture itself never changes for it. A tap off the items brings up the
// device's keyboard, as the picture always did; a mouse only gives the
// focus.
import { cellAt, frame } from './picture.js';
import { focusDeviceKeyboard } from './keys.js';
import { press, stats } from './program.js';
import { setItemButtons } from './reader.js';

// The items a tap or a click chooses on the current picture:
// { row, lastRow, first, last, letter, name }, rows and columns from 1.
let items = [];
const decoder = new TextDecoder();

const itemAt = (cell) => (cell ? items.find((item) => cell.row >= item.row && cell.row <= item.lastRow &&
                                                      cell.col >= item.first && cell.col <= item.last) : undefined);

// The program's items, one a line: row, first column, last column, letter,
// name and last row, parted by tabs.
export function setItems(buffer, text, length) {
  items = decoder.decode(new Uint8Array(buffer, text, length)).split('\n').filter((line) => line !== '')
    .map((line) => {
      const [row, first, last, letter, name, lastRow] = line.split('\t');
      return { row: Number(row), lastRow: Number(lastRow) || Number(row), first: Number(first), last: Number(last), letter, name };
    });
  stats.items = items.length;
  setItemButtons(items, (item, event) => {
    // Not the click that follows a tap the picture has already taken (its
    // button may have come up under the finger since).
    if (event.detail > 0 && performance.now() - pressedAt < ghostClick && !event.target.pressed) return;
    press(item.row, item.first);
  }, (e) => { if (e.pointerType === 'mouse') frame.focus(); });
  shape();
}

// --- the pointer's shape ---------------------------------------------------------
let hover = null;  // where the mouse is over the picture, or null
function shape() {
  frame.classList.toggle('over-item', !!(hover && itemAt(cellAt(hover.x, hover.y))));
}
frame.addEventListener('pointermove', (e) => {
  if (e.pointerType !== 'mouse') return;
  hover = { x: e.clientX, y: e.clientY };
  shape();
});
frame.addEventListener('pointerleave', () => {
  hover = null;
  shape();
});

// --- taps and clicks ---------------------------------------------------------------
// A finger may move a little in a tap; more is a drag. Held longer than
// this it is a long press.
const slop = { touch: 10, pen: 6, mouse: 4 };
const longPress = 500;
let down = null;  // the press in progress: { id, type, x, y, at }
let pressedAt = -Infinity;  // when the picture last took a tap or a click
const ghostClick = 800;

frame.addEventListener('pointerdown', (e) => {
  e.preventDefault();
  if (e.pointerType === 'mouse') {
    frame.focus();
    if (e.button !== 0) return;
  }
  down = { id: e.pointerId, type: e.pointerType, x: e.clientX, y: e.clientY, at: performance.now() };
});
frame.addEventListener('pointermove', (e) => {
  if (!down || e.pointerId !== down.id) return;
  if (Math.hypot(e.clientX - down.x, e.clientY - down.y) > (slop[down.type] || slop.touch)) down = null;
});
frame.addEventListener('pointercancel', () => { down = null; });
frame.addEventListener('pointerup', (e) => {
  if (!down || e.pointerId !== down.id) return;
  const started = down;
  down = null;
  if (Math.hypot(e.clientX - started.x, e.clientY - started.y) > (slop[started.type] || slop.touch)) return;
  if (started.type !== 'mouse' && performance.now() - started.at > longPress) return;
  const cell = cellAt(started.x, started.y);
  if (!cell) return;
  pressedAt = performance.now();
  press(cell.row, cell.col);
  if (started.type !== 'mouse' && !itemAt(cell)) focusDeviceKeyboard();
});
