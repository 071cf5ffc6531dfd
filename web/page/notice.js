// A notice on the page, in the bar in the hint's place, for what the page
// itself has to tell a sighted user (the screen copied, a new version
// ready): read out politely too (a status region of its own; the bar's
// text is for the eyes), unless it is quiet (said already, in the live
// region). It goes after a while, or, for one with an action, when its
// button is used or another notice takes its place. It never takes the
// focus, so a game goes on as it was.
//
//   showNotice('Screen copied');
//   showNotice('A new version is ready:', { action: 'Reload', run: () => location.reload() });
//   showNotice(sentence, { seconds: 10, quiet: true });
const notice = document.getElementById('notice');
const button = document.getElementById('notice-action');
const said = document.getElementById('notice-said');
const hint = document.getElementById('hint');
let timer = null;
let run = null;

export function showNotice(sentence, { action = '', run: onAction = null, seconds = 4, quiet = false } = {}) {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  notice.textContent = sentence;
  notice.hidden = false;
  hint.hidden = true;
  run = onAction;
  button.textContent = action;
  button.hidden = !action;
  said.textContent = quiet ? '' : `${sentence}${action ? ' ' + action : ''}`;
  if (!action) timer = setTimeout(hideNotice, seconds * 1000);
}

export function hideNotice() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  run = null;
  notice.hidden = true;
  notice.textContent = '';
  button.hidden = true;
  said.textContent = '';
  hint.hidden = false;
}

// The notice's button acts, then the notice goes.
button.addEventListener('mousedown', (e) => e.preventDefault());
button.addEventListener('click', () => {
  const then = run;
  hideNotice();
  if (then) then();
});
