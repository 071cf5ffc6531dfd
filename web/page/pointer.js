// The pointer on the picture: a touch brings up the device's keyboard; a
// mouse only gives the focus.
import { frame } from './picture.js';
import { focusDeviceKeyboard } from './keys.js';

frame.addEventListener('pointerdown', (e) => {
  e.preventDefault();
  if (e.pointerType === 'mouse') frame.focus();
  else focusDeviceKeyboard();
});
