// The keyboard: a hardware one (keyboard events on the picture), a device's
// own (input events on the hidden text input) and the row of PC keys, whose
// Ctrl, Alt and Shift latch for the next key.
//
// The program has the keyboard only while the picture has the focus, and
// never the browser's zoom keys (Ctrl with +, - or 0), F11, or
// Ctrl+Shift+V (paste). Alt+Shift+L moves the focus out of the picture;
// Ctrl+Shift+C copies the screen's text.
import { inputWaiting, keyboardLost, onWait, sendKey, stats } from './program.js';
import { enqueueKey, enqueueText } from './paste.js';
import { frame } from './picture.js';
import { copyScreen } from './copy.js';

const typing = document.getElementById('typing');
export const keysRow = document.getElementById('keys');
const showKeys = document.getElementById('show-keys');

const zoomKeys = new Set(['+', '-', '=', '0', '_', 'Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0']);
function leftToBrowser(event) {
  if (event.key === 'F11') return true;
  if (event.ctrlKey && (zoomKeys.has(event.key) || zoomKeys.has(event.code))) return true;
  return event.ctrlKey && event.shiftKey && event.code === 'KeyV';
}

function leavePicture() {
  keyboardLost();
  showKeys.focus();
}

function key(event, down) {
  if (leftToBrowser(event)) return;
  if (down && event.altKey && event.shiftKey && event.code === 'KeyL') {
    event.preventDefault();
    leavePicture();
    return;
  }
  // Ctrl+Shift+C copies the screen's text (Ctrl+C alone is the program's).
  if (event.ctrlKey && event.shiftKey && !event.altKey && event.code === 'KeyC') {
    event.preventDefault();
    if (down && !event.repeat) copyScreen();
    return;
  }
  const mods = {
    shift: event.shiftKey, ctrl: event.ctrlKey, alt: event.altKey,
    altGraph: event.getModifierState && event.getModifierState('AltGraph'), repeat: event.repeat,
  };
  if (sendKey(down, event.code, event.key, mods)) event.preventDefault();
}
// The picture (frame) has the keyboard, and the text input in it when a
// tap gave it the focus.
frame.addEventListener('keydown', (e) => key(e, true));
frame.addEventListener('keyup', (e) => key(e, false));
window.addEventListener('blur', keyboardLost);
frame.addEventListener('focusout', (e) => {
  if (!frame.contains(e.relatedTarget)) keyboardLost();
});
frame.addEventListener('paste', (event) => {
  event.preventDefault();
  enqueueText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
});

// Where the keyboard goes when a run starts or the picture is tapped: the
// text input where the row of keys is shown (a touch device), so that its
// keyboard comes up; else the picture.
export function focusForTyping() {
  (keysRow.hidden ? frame : typing).focus();
}
export function focusDeviceKeyboard() {
  typing.focus();
}

// --- a device's own keyboard and the row of PC keys ---------------------------
// A soft keyboard sends text, not keys: each character inserted is that
// character's key, a deletion Backspace, a line break Enter. Ctrl, Alt
// and Shift on the row latch for the next key; a latched Alt stays down
// while digits are typed and enters their code when tapped again.
const latched = { shift: false, ctrl: false, alt: false };
const latchButtons = {};
const modifierKeys = { ctrl: ['ControlLeft', 'Control'], alt: ['AltLeft', 'Alt'], shift: ['ShiftLeft', 'Shift'] };

function setLatch(name, on) {
  latched[name] = on;
  latchButtons[name].setAttribute('aria-pressed', on ? 'true' : 'false');
}

// A modifier latched alone ends a wait for any key, as the hardware one
// does; then it has done its work and is let go. It ended one when the
// program drew something before it waited again (at a prompt a lone
// modifier changes nothing).
let latchedAt = null;  // { name, draws } of the latch just tapped
onWait(() => {
  const last = latchedAt;
  latchedAt = null;
  if (!last || !latched[last.name] || stats.draws === last.draws) return;
  const [modCode, modKey] = modifierKeys[last.name];
  setLatch(last.name, false);
  sendKey(false, modCode, modKey);
});

// One key tapped, with the latched modifiers; they are released after it
// (Alt stays down over digits). True when it gave the program input.
function tap(code, keyName, extra = {}) {
  const mods = { shift: latched.shift, ctrl: latched.ctrl || !!extra.ctrl, alt: latched.alt };
  if (mods.shift && keyName.length === 1) keyName = keyName.toUpperCase();
  sendKey(true, code, keyName, mods);
  const gave = inputWaiting();
  sendKey(false, code, keyName, mods);
  const given = gave || inputWaiting();
  if (latched.shift) setLatch('shift', false);
  if (latched.ctrl) setLatch('ctrl', false);
  if (latched.alt && !/^Digit[0-9]$/.test(code)) {
    sendKey(false, 'AltLeft', 'Alt', {});
    setLatch('alt', false);
  }
  return given;
}

function tapCharacter(character) {
  if (character === '\n' || character === '\r') return tap('Enter', 'Enter');
  if (/^[0-9]$/.test(character)) return tap('Digit' + character, character);
  if (/^[a-zA-Z]$/.test(character)) return tap('Key' + character.toUpperCase(), character);
  return tap('', character);
}

// A device keyboard's text joins a paste's in one queue under one cap,
// typed at the program's pace with the latched modifiers.
function typeText(text) {
  enqueueText(text || '', tapCharacter);
}

typing.addEventListener('beforeinput', (event) => {
  const kind = event.inputType;
  if (kind === 'insertCompositionText') return;  // taken when the composition ends
  event.preventDefault();
  if (kind === 'insertText' || kind === 'insertReplacementText') typeText(event.data);
  else if (kind === 'insertLineBreak' || kind === 'insertParagraph') enqueueKey(() => tap('Enter', 'Enter'));
  else if (kind === 'deleteContentBackward') enqueueKey(() => tap('Backspace', 'Backspace'));
  else if (kind === 'deleteContentForward') enqueueKey(() => tap('Delete', 'Delete'));
  else if (kind === 'insertFromPaste') enqueueText(event.dataTransfer ? event.dataTransfer.getData('text/plain') : '');
});
typing.addEventListener('compositionend', (event) => {
  typeText(event.data);
  typing.value = '';
});
typing.addEventListener('input', () => { if (!typing.matches(':focus') || typing.value) typing.value = ''; });

const rowKeys = [
  ['Esc', 'Escape', 'Escape', 'Escape'], ['Tab', 'Tab', 'Tab', 'Tab'], ['Ctrl', 'Control', 'latch', 'ctrl'],
  ['Alt', 'Alt', 'latch', 'alt'], ['Shift', 'Shift', 'latch', 'shift'], ['Home', 'Home', 'Home', 'Home'],
  ['End', 'End', 'End', 'End'], ['Ins', 'Insert', 'Insert', 'Insert'],
  ['\u2190', 'Left', 'ArrowLeft', 'ArrowLeft'], ['\u2191', 'Up', 'ArrowUp', 'ArrowUp'],
  ['\u2193', 'Down', 'ArrowDown', 'ArrowDown'], ['\u2192', 'Right', 'ArrowRight', 'ArrowRight'],
  ['Del', 'Delete', 'Delete', 'Delete'], ['Enter', 'Enter', 'Enter', 'Enter'],
  ['Break', 'Control+Break', 'Pause', 'Pause'], ['Paste', 'Paste', 'paste', 'paste'],
];
for (const [label, name, code, keyName] of rowKeys) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  // The accessible name begins with the label seen, so that a voice
  // control's user can say it; the key's full name follows.
  if (name !== label) button.setAttribute('aria-label', `${label} (${name})`);
  button.dataset.key = name;
  // The focus stays in the picture, so that a device keyboard stays up.
  button.addEventListener('pointerdown', (e) => e.preventDefault());
  button.addEventListener('mousedown', (e) => e.preventDefault());
  if (code === 'latch') {
    button.setAttribute('aria-pressed', 'false');
    latchButtons[keyName] = button;
    button.addEventListener('click', () => {
      const [modCode, modKey] = modifierKeys[keyName];
      if (!latched[keyName]) {
        setLatch(keyName, true);
        latchedAt = { name: keyName, draws: stats.draws };
        sendKey(true, modCode, modKey);
      } else {
        setLatch(keyName, false);
        sendKey(false, modCode, modKey);  // a latched Alt released enters the code typed
      }
    });
  } else if (code === 'paste') {
    button.addEventListener('click', () => {
      if (navigator.clipboard && navigator.clipboard.readText) navigator.clipboard.readText().then(enqueueText, () => {});
    });
  } else {
    button.addEventListener('click', () => tap(code, keyName, { ctrl: code === 'Pause' }));
  }
  keysRow.appendChild(button);
}
