// The page around the program: starts a run, gives it the keyboard (a
// hardware one, a device's own, a row of PC keys, a paste) and the pointer,
// shows its picture at any window size, gives a screen reader its text,
// lets it wait without holding up the browser, and offers a fresh run after
// every ending. Each concern is a module of its own beside this one.
//
// The program's waits are blocking calls deep inside nested screens. The
// wait import is wrapped with WebAssembly.Suspending and the run with
// WebAssembly.promising (JavaScript Promise Integration), so a wait suspends
// the whole WebAssembly stack, however deep, until its promise settles.
import { program, stats, wake, waited } from './program.js';
import { draw, frame, setBlinking, setCursor, setMode, setRunning } from './picture.js';
import { announce, clearText, setRowText, setRows } from './reader.js';
import { clearPending, takeWait } from './paste.js';
import { focusForTyping } from './keys.js';
import './bar.js';
import { setItems } from './pointer.js';
import { askForWorker } from './offline.js';
import { beep } from './sound.js';

const end = document.getElementById('end');
const statusLine = document.getElementById('status');
const again = document.getElementById('again');

function say(sentence) {
  frame.remove();
  document.getElementById('panel').remove();
  const p = document.createElement('p');
  p.id = 'unsupported';
  p.textContent = sentence;
  document.querySelector('main').appendChild(p);
}

// A file opened directly runs no module: from-file.js says so.
const supported = location.protocol !== 'file:' && typeof WebAssembly === 'object' &&
    typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';

// The program's code: fetched and compiled while the page sets itself up,
// once for every run.
const code = supported ? fetch('nuvo.wasm').then((response) => {
  if (!response.ok) throw new Error('nuvo.wasm: HTTP ' + response.status);
  if ((response.headers.get('Content-Type') || '').startsWith('application/wasm')) {
    return WebAssembly.compileStreaming(response);
  }
  return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
}) : null;
if (code) code.catch(() => {});  // reported when a run asks for it

// What the program calls (web/library.js, src/web/web_host.h).
let lastWait = { timed: false, inputs: 0 };
const host = {
  mode(width, height) {
    setRows(height / 16);
    setMode(width, height);
  },
  draw,
  text: setRowText,
  blinking: setBlinking,
  cursor: setCursor,
  // A wait for a key is announced (what changed, then the prompt line);
  // so is a timed wait (a notice for two seconds, the running Clock), once:
  // the first of a run of them, until input is handed to the program again.
  wait(timeoutMs) {
    stats.waits++;
    if (!stats.firstWait) stats.firstWait = performance.now();
    askForWorker();
    const timed = timeoutMs >= 0;
    const fresh = !lastWait.timed || stats.inputs !== lastWait.inputs;
    lastWait = { timed, inputs: stats.inputs };
    return new Promise((resolve) => {
      program.pending = { resolve, timer: timed ? setTimeout(wake, timeoutMs) : null };
      if (takeWait()) return;
      stats.idle = !timed;
      if (stats.idle) {
        waited();
        announce();
      } else if (fresh) {
        announce();
      }
    });
  },
  items: setItems,
  beep,
};

// A hidden tab's timers run at most once a second: when it is shown again
// the program looks at the clock at once.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') wake();
});

// --- a run ---------------------------------------------------------------------
// The wait import and the run are found by their names, which the -O2 link
// keeps (web/CMakeLists.txt): a stronger level would minify them.
function instantiate(imports, receive) {
  imports.env.nuvo_host_wait = new WebAssembly.Suspending(imports.env.nuvo_host_wait);
  code.then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => {
    const exports = Object.assign({}, instance.exports);
    exports.nuvo_run = WebAssembly.promising(instance.exports.nuvo_run);
    receive({ exports }, compiled);
  })).catch(failed);
  return {};
}

function failed(error) {
  program.module = null;
  stats.ended = true;
  statusLine.textContent = 'Nuvo stopped: ' + error;
  end.classList.add('shown');
}

function start() {
  end.classList.remove('shown');
  stats.firstWait = 0;
  stats.ended = false;
  stats.status = null;
  stats.runs++;
  focusForTyping();
  setRunning(true);
  const instance = {
    nuvoPage: host,
    instantiateWasm: instantiate,
    onRuntimeInitialized() {
      program.module = instance;
      Promise.resolve(instance._nuvo_run()).then(finished, failed);
    },
  };
  NuvoModule(instance);
}

function finished(status) {
  program.module = null;
  program.pending = null;
  clearPending();
  setRunning(false);
  clearText();
  stats.status = status;
  stats.ended = true;
  statusLine.textContent = 'Nuvo ended with exit status ' + status + '.';
  end.classList.add('shown');
  again.focus();
}

document.addEventListener('keydown', (e) => {
  // Not the Enter that ended the run, on its way up from the picture.
  if (!program.module && stats.ended && e.key === 'Enter' && e.target !== again && !frame.contains(e.target)) {
    e.preventDefault();
    start();
  }
});
again.addEventListener('click', () => start());

if (supported) {
  start();
} else if (location.protocol !== 'file:') {
  say('Nuvo cannot run in this browser: it needs WebAssembly with JavaScript Promise Integration ' +
      '(WebAssembly.Suspending), found in current Chromium and Firefox.');
}
