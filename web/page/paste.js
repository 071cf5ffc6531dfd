// Text for the program from a paste or a device keyboard's input events:
// typed as keys at the program's pace, one character each time the program
// waits with nothing else to read, so a full keyboard buffer drops none.
// The browser gets its turn every few milliseconds so that the picture
// keeps up. All of it shares one cap: at most `pendingLimit` characters
// wait at any time; the rest is cut before it is converted, and the live
// region says how much was dropped.
import { program, stats, typeCharacter, wake } from './program.js';
import { announce, note } from './reader.js';

export const pendingLimit = 4096;
let queue = [];    // code points; what is typed, or a function for a key to tap
let at = 0;
let sliceStart = 0;
const yielder = new MessageChannel();
yielder.port1.onmessage = () => {
  sliceStart = performance.now();
  step();
};

export function pendingCount() { return queue.length - at; }

// More is waiting to be typed: the program's wait is taken up at once.
export function takeWait() {
  if (at >= queue.length) return false;
  schedule();
  return true;
}

function schedule() {
  if (performance.now() - sliceStart < 8) queueMicrotask(step);
  else yielder.port2.postMessage(0);
}

function step() {
  if (!program.pending || !program.module) return;
  while (at < queue.length) {
    const next = queue[at++];
    if (typeof next === 'function' ? next() : typeCharacter(next)) {
      stats.pasted++;
      wake();
      return;
    }
  }
  queue = [];
  at = 0;
  stats.idle = program.pending.timer === null;
  if (stats.idle) announce();
}

// Queues text; a line break is Enter. Only what fits under the cap is
// converted. `tapCharacter`, when given, types each character as a key of
// the page's own (a device keyboard's, with the row's latches); else each
// is handed to the program as text.
export function enqueueText(text, tapCharacter = null) {
  if (!program.module || !text) return;
  const room = pendingLimit - pendingCount();
  let taken = '';
  let count = 0;
  let cut = 0;
  // Counted in characters (code points), not UTF-16 units; the cut is made
  // before anything else is done to the text.
  for (const character of text) {
    if (count < room) {
      taken += character;
      count++;
    } else {
      cut++;
    }
  }
  if (cut > 0) {
    stats.dropped += cut;
    note(`${cut} character${cut === 1 ? '' : 's'} dropped: at most ${pendingLimit} wait to be typed.`);
    if (program.pending && program.pending.timer === null) announce();
  }
  const normal = taken.replace(/\r\n?/g, '\n');
  const characters = tapCharacter ? Array.from(normal, (c) => () => tapCharacter(c))
                                  : Array.from(normal, (c) => c.codePointAt(0));
  queue = queue.slice(at).concat(characters);
  at = 0;
  if (program.pending) schedule();
}

// Queues one key of the page's own (a deletion, a line break typed on a
// device keyboard), in order with the text before it; `send` taps it and
// says whether it became input.
export function enqueueKey(send) {
  if (!program.module) return;
  if (pendingCount() >= pendingLimit) {
    stats.dropped++;
    note(`1 key dropped: at most ${pendingLimit} wait to be typed.`);
    if (program.pending && program.pending.timer === null) announce();
    return;
  }
  queue = queue.slice(at).concat([send]);
  at = 0;
  if (program.pending) schedule();
}

export function clearPending() {
  queue = [];
  at = 0;
}
