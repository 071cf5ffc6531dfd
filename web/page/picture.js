// The picture: the program draws into canvases of the picture's own size
// (not shown); the page shows them enlarged in canvases of their own, in a
// box placed in the window with the panel of keys and controls.
import { stats } from './program.js';

const $ = (id) => document.getElementById(id);
export const frame = $('frame');
const screen = $('screen');
const blink = $('blink');
const cursor = $('cursor');
const panel = $('panel');
const keysRow = $('keys');
const end = $('end');
const itemsLayer = $('items');

export let picture = { width: 720, height: 400 };

const sources = [0, 1, 2].map(() => document.createElement('canvas'));
const [pictureSource, blinkSource, cursorSource] = sources;
const sourceContexts = sources.map((c) => c.getContext('2d', { willReadFrequently: true }));
const shownContexts = [screen, blink, cursor].map((c) => c.getContext('2d'));
window.nuvoSources = { picture: pictureSource, blink: blinkSource, cursor: cursorSource };
let multiple = { x: 1, y: 1 };  // device pixels of the shown canvases per pixel of the picture
let pictureKnown = false;       // the first run has told the picture's size
let running = false;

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
// Beside the keys the box must also reach 90 % of the window's height
// (`tall`) to be a whole multiple.
function fitBox(width, height, ratio, tall = 0) {
  const fit = Math.min(width * ratio / 640, height * ratio / 480);
  const whole = Math.floor(fit);
  const scale = whole >= 1 && whole / fit >= 0.9 && whole * 480 / ratio >= 0.9 * tall ? whole : fit;
  const w = Math.floor(640 * scale);
  return { w: w / ratio, h: Math.floor(w * 3 / 4) / ratio, scale, whole: scale === whole };
}

function place(element, x, y, w, h) {
  Object.assign(element.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: h + 'px' });
}

let tallest = { width: 0, height: 0 };  // the window's greatest height at its present width
const coarse = !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);

// Portrait with the PC keys: the picture spans the width, the keys under
// it. Landscape with the keys: the picture fills the height, the keys
// beside it. Without them, the bar of controls sits in the black around
// the picture, or under it where there is none.
export function layout() {
  const ratio = window.devicePixelRatio || 1;
  // The layout viewport, or the visual one where a device's keyboard has
  // made it lower (and it is not zoomed).
  const width = document.documentElement.clientWidth || window.innerWidth;
  const vv = window.visualViewport;
  const layoutHeight = document.documentElement.clientHeight || window.innerHeight;
  const height = vv && Math.abs(vv.scale - 1) < 0.01 ? Math.min(layoutHeight, Math.round(vv.height)) : layoutHeight;
  // A device's keyboard is up where a touch screen's window has become
  // much lower than it was at this width. On its side the device may then
  // have no room for the key row beside the picture: where the row would
  // need a scroll it goes (the Keys control still says it is wanted) and
  // the bar alone stands beside the picture, which keeps the height.
  tallest = width === tallest.width ? { width, height: Math.max(tallest.height, height) } : { width, height };
  const keyboardUp = coarse && height < 0.75 * tallest.height;
  const keysShown = !keysRow.hidden;
  const side = keysShown && width > height;
  panel.classList.toggle('side', side);
  panel.classList.remove('keyboard-up');
  // Beside the picture the keys take the width the picture leaves, and at
  // least two columns of keys.
  const sideWidth = Math.max(104, Math.min(240, Math.floor(width - height * 4 / 3 - 16)));
  panel.style.width = (side ? sideWidth : width - 16) + 'px';
  panel.style.height = '';
  panel.style.maxHeight = '';
  panel.classList.remove('scrolls');
  const panelWidth = panel.offsetWidth;
  let panelHeight = panel.offsetHeight;
  const makeRoom = side && keyboardUp && panelHeight > height - 8;
  if (makeRoom) {
    panel.classList.add('keyboard-up');
    panelHeight = panel.offsetHeight;
  }
  // A panel taller than the room it may have scrolls within it.
  const limit = (room) => {
    if (panelHeight <= room) return;
    panelHeight = Math.max(0, room);
    panel.style.maxHeight = panelHeight + 'px';
    panel.classList.add('scrolls');
  };
  let box;
  let x;
  let y;
  if (side) {
    limit(height - 8);
    box = fitBox(width - panelWidth - 16, height, ratio, height);
    x = Math.max(0, (width - panelWidth - 16 - box.w) / 2);
    y = (height - box.h) / 2;
    place(panel, x + box.w + 8, Math.max(4, (height - panelHeight) / 2), panelWidth, panelHeight);
  } else if (keysShown) {
    // The picture keeps at least a third of the height; the keys scroll in
    // the rest when they need more.
    limit(height - Math.max(height / 3, 0) - 8);
    box = fitBox(width, height - panelHeight - 8, ratio);
    x = (width - box.w) / 2;
    y = 0;
    place(panel, 8, box.h + 4, width - 16, panelHeight);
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
  }
  // Whole device pixels for the box's corner, so that whole multiples stay
  // whole on the screen.
  x = Math.round(x * ratio) / ratio;
  y = Math.round(y * ratio) / ratio;
  place(frame, x, y, box.w, box.h);
  place(itemsLayer, x, y, box.w, box.h);
  panel.classList.add('placed');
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
  stats.scale = { box: { x, y, w: box.w, h: box.h }, multiple: next, smooth: !nearest, keysGaveWay: makeRoom };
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

// The cell of the picture (row and column from 1) under a point of the
// page, through the same box the picture is drawn in; null outside it.
export function cellAt(clientX, clientY) {
  const r = frame.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return null;
  const px = (clientX - r.left) * picture.width / r.width;
  const py = (clientY - r.top) * picture.height / r.height;
  if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return null;
  const cellWidth = picture.width / 80;
  return { row: Math.floor(py / 16) + 1, col: Math.floor(px / cellWidth) + 1 };
}

// --- blinking -------------------------------------------------------------------
// The card blinks the cursor every 16 frames (8 on, 8 off) and blinking text
// every 32, from one free-running count; the text mode runs at 70 frames a
// second, mode 12 at 60. The compositor blinks them: the cursor's canvas
// and the blink layer each run an endless steps() opacity animation
// (page.css) of those periods, each started in phase with the one count,
// so the main thread does nothing between two pictures. Where the user
// asks for less motion, or the page does not have the focus (another
// window or tab in front of it), they stand still, as a terminal's cursor
// does when its window loses the focus: the cursor steady, blinking text
// shown.
let anyBlinking = false;
const blinkEpoch = performance.now();
const lessMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : { matches: false };
let focused = document.hasFocus();
function framePeriod() { return 1000 / (picture.height === 480 ? 60 : 70); }
// The animation's delay puts its start where the count is now.
function inPhase(element, period) {
  element.style.animationDuration = period + 'ms';
  element.style.animationDelay = -((performance.now() - blinkEpoch) % period) + 'ms';
}
function scheduleBlink() {
  const moving = running && focused && !lessMotion.matches;
  const cursorBlinks = moving && stats.cursor !== null;
  const textBlinks = moving && anyBlinking;
  if (cursorBlinks && !cursor.classList.contains('blinks')) inPhase(cursor, 16 * framePeriod());
  if (textBlinks && !blink.classList.contains('blinks')) inPhase(blink, 32 * framePeriod());
  cursor.classList.toggle('blinks', cursorBlinks);
  blink.classList.toggle('blinks', textBlinks);
  stats.blink = { cursor: cursorBlinks, text: textBlinks, still: !moving };
}
if (lessMotion.addEventListener) lessMotion.addEventListener('change', scheduleBlink);
window.addEventListener('focus', () => {
  focused = true;
  scheduleBlink();
});
window.addEventListener('blur', () => {
  focused = false;
  scheduleBlink();
});

function placeCursor() {
  const c = stats.cursor;
  if (!c) return;
  Object.assign(cursor.style, {
    left: (100 * c.x / picture.width) + '%', top: (100 * c.y / picture.height) + '%',
    width: (100 * c.w / picture.width) + '%', height: (100 * c.h / picture.height) + '%',
  });
}

// --- what the program calls (web/library.js) ------------------------------------
export function setMode(width, height) {
  picture = { width, height };
  for (const c of [pictureSource, blinkSource]) {
    c.width = width;
    c.height = height;
  }
  pictureKnown = true;
  if (!layout()) showAll();
}

export function draw(layer, buffer, pixels, x, y, w, h) {
  const data = new ImageData(new Uint8ClampedArray(buffer, pixels, w * h * 4), w, h);
  sourceContexts[layer].putImageData(data, x, y);
  show(layer, x, y, w, h);
  const now = performance.now();
  if (now - stats.lastDraw > 2) stats.frames++;  // the rows of one picture come together
  stats.draws++;
  stats.lastDraw = now;
}

export function setBlinking(any) {
  anyBlinking = any;
  scheduleBlink();
}

export function setCursor(buffer, pixels, x, y, w, h) {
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
  const first = stats.cursor === null;
  stats.cursor = { x, y, w, h };
  cursor.classList.add('shown');
  placeCursor();
  if (first) scheduleBlink();
}

// A run starts, or has ended: after the end the picture is blank.
export function setRunning(on) {
  running = on;
  if (on) return;
  stats.cursor = null;
  anyBlinking = false;
  scheduleBlink();
  cursor.classList.remove('shown');
  for (const c of [pictureSource, blinkSource, screen, blink]) c.getContext('2d').clearRect(0, 0, c.width, c.height);
}
