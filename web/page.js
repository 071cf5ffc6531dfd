// The page around the program: starts a run, gives it the keyboard, shows
// its picture, lets it wait without holding up the browser, and offers a
// fresh run after every ending.
//
// The program's waits are blocking calls deep inside nested screens. The
// wait import is wrapped with WebAssembly.Suspending and the run with
// WebAssembly.promising (JavaScript Promise Integration), so a wait suspends
// the whole WebAssembly stack, however deep, until its promise settles.
'use strict';
(function () {
  const screen = document.getElementById('screen');
  const blink = document.getElementById('blink');
  const cursor = document.getElementById('cursor');
  const frame = document.getElementById('frame');
  const end = document.getElementById('end');
  const statusLine = document.getElementById('status');
  const again = document.getElementById('again');
  const screenContext = screen.getContext('2d', { willReadFrequently: true });
  const blinkContext = blink.getContext('2d');

  // What a test can read: counts of what the page did.
  const stats = window.nuvoStats = {
    runs: 0, status: null, ended: false, draws: 0, frames: 0, lastDraw: 0, firstWait: 0, waits: 0, idle: false,
    beeps: 0, cursor: null,
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.Suspending !== 'function' ||
      typeof WebAssembly.promising !== 'function') {
    frame.remove();
    const p = document.createElement('p');
    p.id = 'unsupported';
    p.textContent = 'Nuvo cannot run in this browser: it needs WebAssembly with JavaScript Promise Integration ' +
        '(WebAssembly.Suspending), found in current Chromium and Firefox.';
    document.body.appendChild(p);
    return;
  }

  let module = null;      // the running instance, or null between runs
  let picture = { width: 720, height: 400 };
  let pending = null;     // the wait in progress: { resolve, timer }
  let audio = null;

  // --- the picture: one 4:3 box for both modes, centred on black ---------------
  // A VGA monitor showed mode 12 and the text mode on the same 4:3 screen, so
  // both fill one box: mode 12's 640 x 480 at the largest whole number of
  // device pixels that fits the window (a fraction where even 1x does not).
  // The 720 x 400 text mode is stretched into the same box, nearest pixel, so
  // its pixels are not whole multiples there, as on the monitor. The line
  // under the picture shows only after the end: it sits in the black below
  // the box, or at the foot of the window over the blank picture where there
  // is no room below, and never takes room from the picture.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = window.innerWidth * ratio;
    const height = window.innerHeight * ratio;
    const fit = Math.min(width / 640, height / 480);
    const scale = fit >= 1 ? Math.floor(fit) : fit;
    const boxWidth = Math.round(640 * scale);
    const boxHeight = Math.round(480 * scale);
    const left = Math.floor((width - boxWidth) / 2);
    const top = Math.floor((height - boxHeight) / 2);
    Object.assign(frame.style, {
      left: left / ratio + 'px', top: top / ratio + 'px', width: boxWidth / ratio + 'px', height: boxHeight / ratio + 'px',
    });
    const bottom = (top + boxHeight) / ratio;
    const below = window.innerHeight - bottom;
    end.style.top = (below >= 40 ? bottom + below / 2 : window.innerHeight - 24) + 'px';
  }
  window.addEventListener('resize', layout);

  const host = {
    mode(width, height) {
      picture = { width, height };
      for (const c of [screen, blink]) {
        c.width = width;
        c.height = height;
      }
      blinkContext.clearRect(0, 0, width, height);
      // The card's blink rates: the cursor every 16 frames, blinking text every
      // 32; the text mode runs at 70 frames a second, mode 12 at 60.
      const hz = height === 480 ? 60 : 70;
      frame.style.setProperty('--cursor-blink', (16000 / hz) + 'ms');
      frame.style.setProperty('--blink', (32000 / hz) + 'ms');
      layout();
    },
    draw(layer, buffer, pixels, x, y, w, h) {
      const data = new ImageData(new Uint8ClampedArray(buffer, pixels, w * h * 4), w, h);
      (layer === 0 ? screenContext : blinkContext).putImageData(data, x, y);
      const now = performance.now();
      if (now - stats.lastDraw > 2) stats.frames++;  // the rows of one picture come together
      stats.draws++;
      stats.lastDraw = now;
    },
    cursor(buffer, pixels, x, y, w, h) {
      if (!buffer) {
        cursor.style.display = 'none';
        stats.cursor = null;
        return;
      }
      cursor.width = w;
      cursor.height = h;
      cursor.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(buffer, pixels, w * h * 4), w, h), 0, 0);
      Object.assign(cursor.style, {
        left: (100 * x / picture.width) + '%', top: (100 * y / picture.height) + '%',
        width: (100 * w / picture.width) + '%', height: (100 * h / picture.height) + '%', display: 'block',
      });
      stats.cursor = { x, y, w, h };
    },
    wait(timeoutMs) {
      stats.waits++;
      if (!stats.firstWait) stats.firstWait = performance.now();
      stats.idle = timeoutMs < 0;
      return new Promise((resolve) => {
        pending = { resolve, timer: timeoutMs >= 0 ? setTimeout(wake, timeoutMs) : null };
      });
    },
    beep() {
      stats.beeps++;
      if (!audio) return;
      // The PC speaker: a short square wave.
      const osc = audio.createOscillator();
      const gain = audio.createGain();
      osc.type = 'square';
      osc.frequency.value = 800;
      gain.gain.value = 0.06;
      osc.connect(gain).connect(audio.destination);
      osc.start();
      osc.stop(audio.currentTime + 0.2);
    },
  };

  function wake() {
    if (!pending) return;
    const { resolve, timer } = pending;
    pending = null;
    stats.idle = false;
    if (timer !== null) clearTimeout(timer);
    resolve(0);
  }

  // A hidden tab's timers run at most once a second: when it is shown again
  // the program looks at the clock at once.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') wake();
  });

  // --- the keyboard ------------------------------------------------------------
  const encoder = new TextEncoder();

  function key(event, down) {
    if (!audio && down && window.AudioContext) audio = new AudioContext();  // sound needs a key first
    if (!module) {
      if (down && stats.ended && event.key === 'Enter') {
        event.preventDefault();
        start();
      }
      return;
    }
    const buffer = module._nuvo_key_buffer();
    const text = encoder.encode(event.code + '\0' + event.key + '\0');
    module.HEAPU8.set(text.subarray(0, 255), buffer);
    module.HEAPU8[buffer + 255] = 0;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (altGraph ? 8 : 0) | (event.repeat ? 16 : 0);
    const result = module._nuvo_key(down ? 1 : 0, flags);
    if (result & 1) event.preventDefault();
    if (result & 2) wake();
  }
  document.addEventListener('keydown', (e) => key(e, true));
  document.addEventListener('keyup', (e) => key(e, false));
  window.addEventListener('blur', () => { if (module) module._nuvo_keyboard_lost(); });
  screen.addEventListener('mousedown', () => screen.focus());
  frame.addEventListener('click', () => screen.focus());

  // --- a run ---------------------------------------------------------------------
  function instantiate(imports, receive) {
    imports.env.nuvo_host_wait = new WebAssembly.Suspending(imports.env.nuvo_host_wait);
    fetch('nuvo.wasm').then((response) => {
      if ((response.headers.get('Content-Type') || '').startsWith('application/wasm')) {
        return WebAssembly.instantiateStreaming(response, imports);
      }
      return response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
    }).then(({ instance, module: compiled }) => {
      const exports = Object.assign({}, instance.exports);
      exports.nuvo_run = WebAssembly.promising(instance.exports.nuvo_run);
      receive({ exports }, compiled);
    }, failed);
    return {};
  }

  function failed(error) {
    module = null;
    stats.ended = true;
    statusLine.textContent = 'Nuvo stopped: ' + error;
    end.style.display = 'block';
  }

  function start() {
    end.style.display = 'none';
    stats.firstWait = 0;
    stats.ended = false;
    stats.status = null;
    stats.runs++;
    screen.focus();
    const instance = {
      nuvoPage: host,
      noInitialRun: true,
      instantiateWasm: instantiate,
      onRuntimeInitialized() {
        module = instance;
        Promise.resolve(instance._nuvo_run()).then(finished, failed);
      },
    };
    NuvoModule(instance);
  }

  function finished(status) {
    module = null;
    pending = null;
    stats.cursor = null;
    cursor.style.display = 'none';
    blinkContext.clearRect(0, 0, blink.width, blink.height);
    screenContext.clearRect(0, 0, screen.width, screen.height);
    stats.status = status;
    stats.ended = true;
    statusLine.textContent = 'Nuvo ended with exit status ' + status + '.';
    end.style.display = 'block';
    again.focus();
  }

  again.addEventListener('click', () => start());
  layout();
  start();
})();
