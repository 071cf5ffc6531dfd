// The bar of controls: the row of PC keys shown or hidden, full screen, and
// "Copy screen". A control pressed by the pointer leaves the keyboard with
// the picture (the focus never moves to it); one reached by the keyboard
// (Alt+Shift+L, then Tab) keeps the focus, so its user keeps his place.
import { frame, layout } from './picture.js';
import { keysRow } from './keys.js';
import { copyScreen } from './copy.js';

const bar = document.getElementById('bar');
const showKeys = document.getElementById('show-keys');
const fullscreen = document.getElementById('fullscreen');
const copy = document.getElementById('copy-screen');

for (const button of bar.querySelectorAll('button')) {
  button.addEventListener('pointerdown', (e) => e.preventDefault());
  button.addEventListener('mousedown', (e) => e.preventDefault());
}
// A pointer's click (detail counts its presses; a key's click has none)
// gives the picture the keyboard where it was elsewhere.
function fromPointer(event) {
  if (event.detail > 0 && !frame.contains(document.activeElement)) frame.focus({ preventScroll: true });
}

function setKeysShown(on) {
  keysRow.hidden = !on;
  showKeys.setAttribute('aria-pressed', on ? 'true' : 'false');
  layout();
}
showKeys.addEventListener('click', (e) => {
  setKeysShown(keysRow.hidden);
  fromPointer(e);
});
setKeysShown(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);

fullscreen.addEventListener('click', (e) => {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  fromPointer(e);
});
if (!document.documentElement.requestFullscreen) fullscreen.hidden = true;
document.addEventListener('fullscreenchange', () => {
  fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  layout();
});

copy.addEventListener('click', (e) => {
  copyScreen();
  fromPointer(e);
});
