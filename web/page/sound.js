// The PC speaker: a short square wave. Browsers play sound only after a
// user gesture, so the audio context is made at the first key.
import { stats } from './program.js';

let audio = null;

export function startSound() {
  if (!audio && window.AudioContext) audio = new AudioContext();
}

export function beep() {
  stats.beeps++;
  if (!audio) return;
  const osc = audio.createOscillator();
  const gain = audio.createGain();
  osc.type = 'square';
  osc.frequency.value = 800;
  gain.gain.value = 0.06;
  osc.connect(gain).connect(audio.destination);
  osc.start();
  osc.stop(audio.currentTime + 0.2);
}
