// The running program as the page's modules see it: the instance between
// its start and its end, the wait it is suspended in, and the counts a test
// reads (window.nuvoStats; inputs counts what was handed to the program).

export const stats = window.nuvoStats = {
  runs: 0, status: null, ended: false, draws: 0, frames: 0, lastDraw: 0, firstWait: 0, waits: 0, idle: false,
  beeps: 0, cursor: null, pasted: 0, dropped: 0, scale: null, items: 0, pointerPresses: 0, inputs: 0,
};

// module: the Emscripten instance of the run in progress, or null between
// runs. pending: the wait in progress, { resolve, timer }, or null.
export const program = { module: null, pending: null };

// Ends the wait in progress: the program reads its input, or the clock.
export function wake() {
  const pending = program.pending;
  if (!pending) return;
  program.pending = null;
  stats.idle = false;
  if (pending.timer !== null) clearTimeout(pending.timer);
  pending.resolve(0);
}

const encoder = new TextEncoder();
let waiting = false;  // the program had input waiting after the last key handed to it

// Whether the last key handed to the program left it input to read.
export function inputWaiting() { return waiting; }

export const noModifiers = { shift: false, ctrl: false, alt: false, altGraph: false, repeat: false };

// Hands one key to the program; true when the browser must not act on it.
export function sendKey(down, code, key, mods = noModifiers) {
  const module = program.module;
  if (!module) return false;
  const buffer = module._nuvo_key_buffer();
  const text = encoder.encode(code + '\0' + key + '\0');
  module.HEAPU8.set(text.subarray(0, 255), buffer);
  module.HEAPU8[buffer + 255] = 0;
  const flags = (mods.shift ? 1 : 0) | (mods.ctrl ? 2 : 0) | (mods.alt ? 4 : 0) | (mods.altGraph ? 8 : 0) |
      (mods.repeat ? 16 : 0);
  const result = module._nuvo_key(down ? 1 : 0, flags);
  waiting = (result & 2) !== 0;
  if (waiting) {
    stats.inputs++;
    wake();
  }
  return (result & 1) !== 0;
}

// Hands the program one key of a paste, as its paste rule gave it; true
// when it became input.
export function typePasted(key) {
  if (!program.module || program.module._nuvo_type_pasted(key) === 0) return false;
  stats.inputs++;
  return true;
}

// Tells the program the keyboard went elsewhere: no key stays held.
export function keyboardLost() {
  if (program.module) program.module._nuvo_keyboard_lost();
}

// Callbacks run each time the program starts a wait with nothing to read.
const waitWatchers = [];
export function onWait(callback) { waitWatchers.push(callback); }
export function waited() { for (const callback of waitWatchers) callback(); }

// A press of the pointer on the cell at row, col (from 1), as the back end
// takes it; true when it became input.
export function press(row, col) {
  const module = program.module;
  if (!module || !module._nuvo_pointer(row, col)) return false;
  stats.pointerPresses++;
  stats.inputs++;
  wake();
  return true;
}
