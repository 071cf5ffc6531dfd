// The pointer on the picture: a touch brings up the device's keyboard; a
// mouse only gives the focus.
import { frame } from './picture.js';
import { focusDeviceKeyboard } from './keys.js';
import { stats } from './program.js';

// The items a tap or a click chooses on the current picture:
// { row, first, last, letter, name }, columns from 1.
export let items = [];
const decoder = new TextDecoder();

export function setItems(buffer, text, length) {
  items = decoder.decode(new Uint8Array(buffer, text, length)).split('\n').filter((line) => line !== '')
    .map((line) => {
      const [row, first, last, letter, name] = line.split('\t');
      return { row: Number(row), first: Number(first), last: Number(last), letter, name };
    });
  stats.items = items.length;
}

frame.addEventListener('pointerdown', (e) => {
  e.preventDefault();
  if (e.pointerType === 'mouse') frame.focus();
  else focusDeviceKeyboard();
});
