// The bar of controls: the row of PC keys shown or hidden, and full screen.
import { layout } from './picture.js';
import { keysRow } from './keys.js';

const showKeys = document.getElementById('show-keys');
const fullscreen = document.getElementById('fullscreen');

function setKeysShown(on) {
  keysRow.hidden = !on;
  showKeys.setAttribute('aria-pressed', on ? 'true' : 'false');
  layout();
}
showKeys.addEventListener('click', () => setKeysShown(keysRow.hidden));
setKeysShown(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);

fullscreen.addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
});
if (!document.documentElement.requestFullscreen) fullscreen.hidden = true;
document.addEventListener('fullscreenchange', () => {
  fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  layout();
});
