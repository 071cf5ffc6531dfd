// The PC speaker: a short square wave. The audio context exists only while
// a beep sounds: made (or resumed) for it, suspended once it has ended, so
// that no audio process runs for a page that is silent. Browsers play sound
// only after the user has used the page; before that a beep is not heard.
import { stats } from './program.js';

let audio = null;
let sounding = 0;  // beeps not yet ended

function mayPlay() {
  return !navigator.userActivation || navigator.userActivation.hasBeenActive;
}

export function beep() {
  stats.beeps++;
  if (!window.AudioContext || !mayPlay()) return;
  if (!audio) audio = new AudioContext();
  sounding++;
  audio.resume().catch(() => {});
  const osc = audio.createOscillator();
  const gain = audio.createGain();
  osc.type = 'square';
  osc.frequency.value = 800;
  gain.gain.value = 0.06;
  osc.connect(gain).connect(audio.destination);
  osc.onended = () => {
    osc.disconnect();
    gain.disconnect();
    if (--sounding === 0) audio.suspend().catch(() => {});
  };
  osc.start();
  osc.stop(audio.currentTime + 0.2);
}

// What a test reads: 'none' before the first beep, then the context's state.
Object.defineProperty(stats, 'audio', { enumerable: true, get: () => (audio ? audio.state : 'none') });
