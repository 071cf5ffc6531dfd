// The page around the program: starts a run, gives it the keyboard (a
// hardware one, a device's own, a row of PC keys, a paste), shows its
// picture at any window size, gives a screen reader its text, lets it wait
// without holding up the browser, and offers a fresh run after every ending.
//
// The program's waits are blocking calls deep inside nested screens. The
// wait import is wrapped with WebAssembly.Suspending and the run with
// WebAssembly.promising (JavaScript Promise Integration), so a wait suspends
// the whole WebAssembly stack, however deep, until its promise settles.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const frame = $('frame');
  const screen = $('screen');
  const blink = $('blink');
  const cursor = $('cursor');
  const typing = $('typing');
  const panel = $('panel');
  const keysRow = $('keys');
  const showKeys = $('show-keys');
  const fullscreen = $('fullscreen');
  const end = $('end');
  const statusLine = $('status');
  const again = $('again');
  const rowsText = $('rows');
  const changes = $('changes');

  // What a test can read: counts of what the page did.
  const stats = window.nuvoStats = {
    runs: 0, status: null, ended: false, draws: 0, frames: 0, lastDraw: 0, firstWait: 0, waits: 0, idle: false,
    beeps: 0, cursor: null, pasted: 0, scale: null,
  };

  function say(sentence) {
    frame.remove();
    panel.remove();
    const p = document.createElement('p');
    p.id = 'unsupported';
    p.textContent = sentence;
    document.body.appendChild(p);
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.Suspending !== 'function' ||
      typeof WebAssembly.promising !== 'function') {
    say('Nuvo cannot run in this browser: it needs WebAssembly with JavaScript Promise Integration ' +
        '(WebAssembly.Suspending), found in current Chromium and Firefox.');
    return;
  }

  // The service worker keeps the site for a visit without the network. Where
  // there is none (a file opened directly, some private modes) the page runs
  // as it is.
  // It is registered, and the icon and the manifest linked, once the first
  // picture is up, so that none of their fetches holds up the start.
  let workerAsked = false;
  function askForWorker() {
    if (workerAsked) return;
    workerAsked = true;
    for (const [rel, href, sizes] of [['icon', 'icon-192.png', '192x192'], ['apple-touch-icon', 'icon-192.png', ''],
                                      ['manifest', 'manifest.webmanifest', '']]) {
      const link = document.createElement('link');
      link.rel = rel;
      link.href = href;
      if (sizes) link.sizes = sizes;
      document.head.appendChild(link);
    }
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }

  // The program's code: fetched and compiled while the page sets itself up,
  // once for every run.
  const code = fetch('nuvo.wasm').then((response) => {
    if (!response.ok) throw new Error('nuvo.wasm: HTTP ' + response.status);
    if ((response.headers.get('Content-Type') || '').startsWith('application/wasm')) {
      return WebAssembly.compileStreaming(response);
    }
    return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  code.catch(() => {});  // reported when a run asks for it

  let module = null;      // the running instance, or null between runs
  let picture = { width: 720, height: 400 };
  let pending = null;     // the wait in progress: { resolve, timer }
  let audio = null;

  // --- the picture ---------------------------------------------------------------
  // The program draws into canvases of the picture's own size (not shown);
  // the page shows them enlarged by a whole number in canvases of their own.
  const sources = [0, 1, 2].map(() => document.createElement('canvas'));
  const [pictureSource, blinkSource, cursorSource] = sources;
  const sourceContexts = sources.map((c) => c.getContext('2d', { willReadFrequently: true }));
  const shownContexts = [screen, blink, cursor].map((c) => c.getContext('2d'));
  window.nuvoSources = { picture: pictureSource, blink: blinkSource, cursor: cursorSource };
  let multiple = { x: 1, y: 1 };  // device pixels of the shown canvases per pixel of the picture
  let pictureKnown = false;       // the first run has told the picture's size

  // Copies a part of a source canvas into its shown canvas, each pixel a
  // block of whole device pixels.
  // The shown canvases catch up once a frame, just before the browser
  // paints: the parts drawn since, one box a layer. (A paste draws many
  // pictures between two frames.)
  const behind = [null, null];
  let catchUpAsked = false;
  function show(layer, x, y, w, h) {
    if (layer === 2) {
      showNow(layer, x, y, w, h);
      return;
    }
    const b = behind[layer];
    behind[layer] = b ? { x0: Math.min(b.x0, x), y0: Math.min(b.y0, y), x1: Math.max(b.x1, x + w), y1: Math.max(b.y1, y + h) }
                      : { x0: x, y0: y, x1: x + w, y1: y + h };
    if (!catchUpAsked) {
      catchUpAsked = true;
      requestAnimationFrame(catchUp);
    }
  }
  function catchUp() {
    catchUpAsked = false;
    for (const layer of [0, 1]) {
      const b = behind[layer];
      behind[layer] = null;
      if (b) showNow(layer, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    }
  }
  function showNow(layer, x, y, w, h) {
    const context = shownContexts[layer];
    context.imageSmoothingEnabled = false;
    context.clearRect(x * multiple.x, y * multiple.y, w * multiple.x, h * multiple.y);
    context.drawImage(sources[layer], x, y, w, h, x * multiple.x, y * multiple.y, w * multiple.x, h * multiple.y);
  }

  function showAll() {
    for (const [layer, canvas] of [[0, screen], [1, blink]]) {
      canvas.width = picture.width * multiple.x;
      canvas.height = picture.height * multiple.y;
      showNow(layer, 0, 0, picture.width, picture.height);
    }
    behind[0] = behind[1] = null;
    cursor.width = cursorSource.width * multiple.x;
    cursor.height = cursorSource.height * multiple.y;
    if (cursorSource.width) show(2, 0, 0, cursorSource.width, cursorSource.height);
  }

  // The box: a VGA monitor showed both modes on one 4:3 screen, so mode 12's
  // 640 x 480 and the 720 x 400 text mode fill the same box. It fills the
  // limiting side of the room it has: 640 x 480 times a whole number where
  // that reaches 90 % of the side, else the largest 4:3 box. The picture is
  // enlarged by whole numbers to at least the box (nearest pixel) and, where
  // that is larger, smoothly reduced to it, so no pixel is lost and edges
  // blend by at most one device pixel.
  function fitBox(width, height, ratio) {
    const fit = Math.min(width * ratio / 640, height * ratio / 480);
    const whole = Math.floor(fit);
    const scale = whole >= 1 && whole / fit >= 0.9 ? whole : fit;
    const w = Math.floor(640 * scale);
    return { w: w / ratio, h: Math.floor(w * 3 / 4) / ratio, scale, whole: scale === whole };
  }

  function place(element, x, y, w, h) {
    Object.assign(element.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: h + 'px' });
  }

  // Portrait with the PC keys: the picture spans the width, the keys under
  // it. Landscape with the keys: the picture fills the height, the keys
  // beside it. Without them, the bar of controls sits in the black around
  // the picture, or under it where there is none.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    // The layout viewport: on a phone the visual one may be zoomed.
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = document.documentElement.clientHeight || window.innerHeight;
    const keysShown = !keysRow.hidden;
    const side = keysShown && width > height;
    panel.classList.toggle('side', side);
    // Beside the picture the keys take the width the picture leaves.
    const sideWidth = Math.max(64, Math.min(240, Math.floor(width - height * 4 / 3 - 16)));
    panel.classList.toggle('narrow', side && sideWidth < 150);
    panel.style.width = (side ? sideWidth : width - 16) + 'px';
    panel.style.height = '';
    const panelWidth = panel.offsetWidth;
    const panelHeight = panel.offsetHeight;
    let box;
    let x;
    let y;
    if (side) {
      box = fitBox(width - panelWidth - 16, height, ratio);
      x = Math.max(0, (width - panelWidth - 16 - box.w) / 2);
      y = (height - box.h) / 2;
      place(panel, x + box.w + 8, Math.max(4, (height - panelHeight) / 2), panelWidth, panelHeight);
      panel.style.height = '';
    } else if (keysShown) {
      box = fitBox(width, height - panelHeight - 8, ratio);
      x = (width - box.w) / 2;
      y = 0;
      place(panel, 8, box.h + 4, width - 16, panelHeight);
      panel.style.height = '';
    } else {
      // The bar in the black under the picture where there is room, else
      // under the picture.
      const barRoom = panelHeight + 4;
      box = fitBox(width, height, ratio);
      const room = (height - box.h) / 2 >= barRoom ? height : height - barRoom;
      if (room !== height) box = fitBox(width, room, ratio);
      x = (width - box.w) / 2;
      y = (room - box.h) / 2;
      place(panel, 8, height - panelHeight - 2, width - 16, panelHeight);
      panel.style.height = '';
    }
    // Whole device pixels for the box's corner, so that whole multiples stay
    // whole on the screen.
    x = Math.round(x * ratio) / ratio;
    y = Math.round(y * ratio) / ratio;
    place(frame, x, y, box.w, box.h);
    end.style.top = y + box.h / 2 + 'px';
    const device = { w: Math.round(box.w * ratio), h: Math.round(box.h * ratio) };
    const next = {
      x: Math.max(1, Math.ceil(device.w / picture.width - 1e-9)),
      y: Math.max(1, Math.ceil(device.h / picture.height - 1e-9)),
    };
    const smooth = next.x * picture.width !== device.w || next.y * picture.height !== device.h;
    // The text mode's 720 x 400 in a whole-number box is stretched by nearest
    // pixel, each pixel one or two device pixels wide, as on the monitor.
    if (box.whole && picture.width === 720) {
      next.x = 1;
      next.y = 1;
    }
    const nearest = !smooth || (box.whole && picture.width === 720);
    for (const c of [screen, blink, cursor]) c.classList.toggle('nearest', nearest);
    stats.scale = { box: { x, y, w: box.w, h: box.h }, multiple: next, smooth: !nearest };
    let shownAll = false;
    if (pictureKnown && (next.x !== multiple.x || next.y !== multiple.y || screen.width !== picture.width * next.x ||
                         screen.height !== picture.height * next.y)) {
      multiple = next;
      showAll();
      shownAll = true;
    }
    placeCursor();
    return shownAll;
  }
  window.addEventListener('resize', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);

  // --- blinking -------------------------------------------------------------------
  // A compositor animation (page.css), running only while something on the
  // screen blinks: nothing runs on the page's main thread for it. The text
  // mode runs at 70 frames a second, mode 12 at 60.
  let anyBlinking = false;
  function setBlinkRates() {
    const hz = picture.height === 480 ? 60 : 70;
    frame.style.setProperty('--cursor-blink', (16000 / hz) + 'ms');
    frame.style.setProperty('--text-blink', (32000 / hz) + 'ms');
  }
  function scheduleBlink() {
    blink.classList.toggle('blinking', anyBlinking && module !== null);
  }

  // --- the screen as text -----------------------------------------------------------
  // One element a row, in reading order; after each picture, once the
  // program waits for a key, the rows that changed and the prompt line are
  // announced (politely).
  let rowElements = [];
  const changedRows = new Set();
  function setRows(count) {
    rowsText.replaceChildren();
    rowElements = [];
    for (let i = 0; i < count; i++) {
      const row = document.createElement('div');
      rowsText.appendChild(row);
      rowElements.push(row);
    }
    changedRows.clear();
  }
  function announce() {
    if (changedRows.size === 0) return;
    const promptRow = stats.cursor ? stats.cursor.y / 16 + 1 : 0;
    const lines = [...changedRows].filter((r) => r !== promptRow).sort((a, b) => a - b)
      .map((r) => rowElements[r - 1].textContent.trim()).filter((t) => t !== '');
    if (promptRow) lines.push(rowElements[promptRow - 1].textContent.trim());
    changedRows.clear();
    changes.replaceChildren(...lines.map((line) => {
      const p = document.createElement('div');
      p.textContent = line;
      return p;
    }));
  }

  const decoder = new TextDecoder();
  const host = {
    mode(width, height) {
      picture = { width, height };
      for (const c of [pictureSource, blinkSource]) {
        c.width = width;
        c.height = height;
      }
      setRows(height / 16);
      setBlinkRates();
      pictureKnown = true;
      if (!layout()) showAll();
    },
    draw(layer, buffer, pixels, x, y, w, h) {
      const data = new ImageData(new Uint8ClampedArray(buffer, pixels, w * h * 4), w, h);
      sourceContexts[layer].putImageData(data, x, y);
      show(layer, x, y, w, h);
      const now = performance.now();
      if (now - stats.lastDraw > 2) stats.frames++;  // the rows of one picture come together
      stats.draws++;
      stats.lastDraw = now;
    },
    text(row, buffer, text, length) {
      const element = rowElements[row - 1];
      if (!element) return;
      element.textContent = decoder.decode(new Uint8Array(buffer, text, length));
      changedRows.add(row);
    },
    blinking(any) {
      anyBlinking = any;
      scheduleBlink();
    },
    cursor(buffer, pixels, x, y, w, h) {
      if (!buffer) {
        cursor.classList.remove('shown');
        stats.cursor = null;
        scheduleBlink();
        return;
      }
      cursorSource.width = w;
      cursorSource.height = h;
      sourceContexts[2].putImageData(new ImageData(new Uint8ClampedArray(buffer, pixels, w * h * 4), w, h), 0, 0);
      cursor.width = w * multiple.x;
      cursor.height = h * multiple.y;
      show(2, 0, 0, w, h);
      stats.cursor = { x, y, w, h };
      cursor.classList.add('shown');
      placeCursor();
      scheduleBlink();
    },
    wait(timeoutMs) {
      stats.waits++;
      if (!stats.firstWait) stats.firstWait = performance.now();
      askForWorker();
      return new Promise((resolve) => {
        pending = { resolve, timer: timeoutMs >= 0 ? setTimeout(wake, timeoutMs) : null };
        if (pasteAt < pasteQueue.length) {
          schedulePaste();
          return;
        }
        stats.idle = timeoutMs < 0;
        if (stats.idle) announce();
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

  function placeCursor() {
    const c = stats.cursor;
    if (!c) return;
    Object.assign(cursor.style, {
      left: (100 * c.x / picture.width) + '%', top: (100 * c.y / picture.height) + '%',
      width: (100 * c.w / picture.width) + '%', height: (100 * c.h / picture.height) + '%',
    });
  }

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

  // --- paste: typed as keys at the program's pace ------------------------------
  // One character each time the program waits with nothing else to read, so
  // a full keyboard buffer drops none. The browser gets its turn every few
  // milliseconds so that the picture keeps up.
  const pasteLimit = 4096;
  let pasteQueue = [];
  let pasteAt = 0;
  let sliceStart = 0;
  const yielder = new MessageChannel();
  yielder.port1.onmessage = () => {
    sliceStart = performance.now();
    pasteStep();
  };
  function schedulePaste() {
    if (performance.now() - sliceStart < 8) queueMicrotask(pasteStep);
    else yielder.port2.postMessage(0);
  }
  function pasteStep() {
    if (!pending || !module) return;
    while (pasteAt < pasteQueue.length) {
      if (module._nuvo_type(pasteQueue[pasteAt++])) {
        stats.pasted++;
        wake();
        return;
      }
    }
    pasteQueue = [];
    pasteAt = 0;
    stats.idle = pending.timer === null;
    if (stats.idle) announce();
  }
  function paste(text) {
    if (!module || !text) return;
    const characters = Array.from(text.replace(/\r\n?/g, '\n')).slice(0, pasteLimit);
    pasteQueue = pasteQueue.slice(pasteAt).concat(characters.map((c) => c.codePointAt(0)));
    pasteAt = 0;
    if (pending) schedulePaste();
  }

  // --- the keyboard ------------------------------------------------------------
  // The program has the keyboard only while the picture has the focus, and
  // never the browser's zoom keys (Ctrl with +, - or 0), F11, or
  // Ctrl+Shift+V (paste). Alt+Shift+L moves the focus out of the picture.
  const encoder = new TextEncoder();

  // Hands one key to the program; true when the browser must not act on it.
  function sendKey(down, code, key, mods) {
    if (!module) return false;
    const buffer = module._nuvo_key_buffer();
    const text = encoder.encode(code + '\0' + key + '\0');
    module.HEAPU8.set(text.subarray(0, 255), buffer);
    module.HEAPU8[buffer + 255] = 0;
    const flags = (mods.shift ? 1 : 0) | (mods.ctrl ? 2 : 0) | (mods.alt ? 4 : 0) | (mods.altGraph ? 8 : 0) |
        (mods.repeat ? 16 : 0);
    const result = module._nuvo_key(down ? 1 : 0, flags);
    if (result & 2) wake();
    return (result & 1) !== 0;
  }

  const zoomKeys = new Set(['+', '-', '=', '0', '_', 'Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0']);
  function leftToBrowser(event) {
    if (event.key === 'F11') return true;
    if (event.ctrlKey && (zoomKeys.has(event.key) || zoomKeys.has(event.code))) return true;
    return event.ctrlKey && event.shiftKey && event.code === 'KeyV';
  }

  function leavePicture() {
    if (module) module._nuvo_keyboard_lost();
    showKeys.focus();
  }

  function key(event, down) {
    if (!audio && down && window.AudioContext) audio = new AudioContext();  // sound needs a key first
    if (leftToBrowser(event)) return;
    if (down && event.altKey && event.shiftKey && event.code === 'KeyL') {
      event.preventDefault();
      leavePicture();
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
  document.addEventListener('keydown', (e) => {
    // Not the Enter that ended the run, on its way up from the picture.
    if (!module && stats.ended && e.key === 'Enter' && e.target !== again && !frame.contains(e.target)) {
      e.preventDefault();
      start();
    }
  });
  window.addEventListener('blur', () => { if (module) module._nuvo_keyboard_lost(); });
  frame.addEventListener('focusout', (e) => {
    if (module && !frame.contains(e.relatedTarget)) module._nuvo_keyboard_lost();
  });
  // A touch brings up the device's keyboard; a mouse only gives the focus.
  frame.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (e.pointerType === 'mouse') frame.focus();
    else typing.focus();
  });
  frame.addEventListener('paste', (event) => {
    event.preventDefault();
    paste(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  });

  // --- a device's own keyboard and the row of PC keys ---------------------------
  // A soft keyboard sends text, not keys: each character inserted is that
  // character's key, a deletion Backspace, a line break Enter. Ctrl, Alt
  // and Shift on the row latch for the next key; a latched Alt stays down
  // while digits are typed and enters their code when tapped again.
  const latched = { shift: false, ctrl: false, alt: false };
  const latchButtons = {};

  function setLatch(name, on) {
    latched[name] = on;
    latchButtons[name].setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  // One key tapped, with the latched modifiers; they are released after it
  // (Alt stays down over digits).
  function tap(code, keyName, extra = {}) {
    const mods = { shift: latched.shift, ctrl: latched.ctrl || !!extra.ctrl, alt: latched.alt };
    if (mods.shift && keyName.length === 1) keyName = keyName.toUpperCase();
    sendKey(true, code, keyName, mods);
    sendKey(false, code, keyName, mods);
    if (latched.shift) setLatch('shift', false);
    if (latched.ctrl) setLatch('ctrl', false);
    if (latched.alt && !/^Digit[0-9]$/.test(code)) {
      sendKey(false, 'AltLeft', 'Alt', {});
      setLatch('alt', false);
    }
  }

  function typeCharacter(character) {
    if (character === '\n' || character === '\r') {
      tap('Enter', 'Enter');
    } else if (/^[0-9]$/.test(character)) {
      tap('Digit' + character, character);
    } else if (/^[a-zA-Z]$/.test(character)) {
      tap('Key' + character.toUpperCase(), character);
    } else {
      tap('', character);
    }
  }

  function typeText(text) {
    for (const character of Array.from(text || '')) typeCharacter(character);
  }

  typing.addEventListener('beforeinput', (event) => {
    const kind = event.inputType;
    if (kind === 'insertCompositionText') return;  // taken when the composition ends
    event.preventDefault();
    if (kind === 'insertText' || kind === 'insertReplacementText') typeText(event.data);
    else if (kind === 'insertLineBreak' || kind === 'insertParagraph') tap('Enter', 'Enter');
    else if (kind === 'deleteContentBackward') tap('Backspace', 'Backspace');
    else if (kind === 'deleteContentForward') tap('Delete', 'Delete');
    else if (kind === 'insertFromPaste') paste(event.dataTransfer ? event.dataTransfer.getData('text/plain') : '');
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
  const modifierKeys = { ctrl: ['ControlLeft', 'Control'], alt: ['AltLeft', 'Alt'], shift: ['ShiftLeft', 'Shift'] };
  for (const [label, name, code, keyName] of rowKeys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', name);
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
          // Pressed alone it ends a wait, as the hardware keyboard's does.
          sendKey(true, modCode, modKey, {});
        } else {
          setLatch(keyName, false);
          sendKey(false, modCode, modKey, {});  // a latched Alt released enters the code typed
        }
      });
    } else if (code === 'paste') {
      button.addEventListener('click', () => {
        if (navigator.clipboard && navigator.clipboard.readText) navigator.clipboard.readText().then(paste, () => {});
      });
    } else {
      button.addEventListener('click', () => tap(code, keyName, { ctrl: code === 'Pause' }));
    }
    keysRow.appendChild(button);
  }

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
    module = null;
    stats.ended = true;
    if (location.protocol === 'file:') {
      say('This browser does not load Nuvo\u2019s program from a file opened directly: serve the folder instead ' +
          '(./build.sh serve) and open http://127.0.0.1:8000/.');
      return;
    }
    statusLine.textContent = 'Nuvo stopped: ' + error;
    end.classList.add('shown');
  }

  function start() {
    end.classList.remove('shown');
    stats.firstWait = 0;
    stats.ended = false;
    stats.status = null;
    stats.runs++;
    (keysRow.hidden ? frame : typing).focus();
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
    pasteQueue = [];
    pasteAt = 0;
    stats.cursor = null;
    anyBlinking = false;
    scheduleBlink();
    cursor.classList.remove('shown');
    for (const c of [...sources.slice(0, 2), screen, blink]) c.getContext('2d').clearRect(0, 0, c.width, c.height);
    for (const row of rowElements) row.textContent = '';
    changes.replaceChildren();
    stats.status = status;
    stats.ended = true;
    statusLine.textContent = 'Nuvo ended with exit status ' + status + '.';
    end.classList.add('shown');
    again.focus();
  }

  again.addEventListener('click', () => start());
  start();
})();
