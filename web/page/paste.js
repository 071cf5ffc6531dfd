// Text for the program from a paste or a device keyboard's input events:
// typed as keys at the program's pace, one key each time the program waits
// with nothing else to read, so a full keyboard buffer drops none. The
// browser gets its turn every few milliseconds so that the picture keeps
// up. All of it shares one cap: at most `pendingLimit` keys wait at any
// time. A paste is converted by the program's own rule, the one its
// terminal back end uses too (its characters, a line end as Enter, other
// control characters dropped, typographic quotes and dashes as plain ones);
// what does not fit under the cap is cut, and the page says how much, on
// the page and in the live region.
import { program, stats, typePasted, wake } from './program.js';
import { showNotice } from './notice.js';
import { announce, note } from './reader.js';

export const pendingLimit = 4096;
export const noticeSeconds = 10;
let queue = [];    // keys of a paste as the program gave them, or a function for a key to tap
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
    if (typeof next === 'function' ? next() : typePasted(next)) {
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

// Queues text: a paste, or (with `tapCharacter`) a device keyboard's text,
// each character typed as a key of the page's own with the row's latches; a
// line break is Enter. Only what fits under the cap is queued.
export function enqueueText(text, tapCharacter = null) {
  const module = program.module;
  if (!module || !text) return;
  const room = pendingLimit - pendingCount();
  let keys = [];
  let cut = 0;
  if (tapCharacter) {
    // Counted in characters (code points), not UTF-16 units.
    let count = 0;
    for (const character of text.replace(/\r\n?/g, '\n')) {
      if (count < room) {
        keys.push(() => tapCharacter(character));
        count++;
      } else {
        cut++;
      }
    }
  } else {
    module._nuvo_paste_begin(room);
    for (const character of text) {
      const key = module._nuvo_paste_character(character.codePointAt(0));
      if (key >= 0) keys.push(key);
    }
    cut = module._nuvo_paste_cut();
  }
  if (cut > 0) tellCut(cut, 'character');
  queue = queue.slice(at).concat(keys);
  at = 0;
  if (program.pending) schedule();
}

// What was cut, said on the page and in the live region.
function tellCut(count, what) {
  stats.dropped += count;
  const sentence = `${count} ${what}${count === 1 ? '' : 's'} dropped: at most ${pendingLimit} wait to be typed.`;
  note(sentence);
  showNotice(sentence, { seconds: noticeSeconds, quiet: true });  // said already, in the live region
  if (program.pending && program.pending.timer === null) announce();
}

// Queues one key of the page's own (a deletion, a line break typed on a
// device keyboard), in order with the text before it; `send` taps it and
// says whether it became input.
export function enqueueKey(send) {
  if (!program.module) return;
  if (pendingCount() >= pendingLimit) {
    tellCut(1, 'key');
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
