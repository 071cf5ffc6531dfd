// A notice on the page, in the bar beside its controls, for what the page
// itself has to tell a sighted user (the screen copied, a new version
// ready): it takes the hint's place, is read out politely (the bar's
// status region), and goes after a while or, for one with an action, when
// its button is used or another notice takes its place. It never takes
// the focus, so a game goes on as it was.
//
//   showNotice('Screen copied');
//   showNotice('A new version is ready:', { action: 'Reload', run: () => location.reload() });
//   showNotice(sentence, { seconds: 8, quiet: true });  // quiet: already said in the live region
const notice = document.getElementById('notice');
const text = document.getElementById('notice-text');
const button = document.getElementById('notice-action');
const hint = document.getElementById('hint');
let timer = null;
let run = null;

export function showNotice(sentence, { action = '', run: onAction = null, seconds = 4, quiet = false } = {}) {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  notice.setAttribute('aria-live', quiet ? 'off' : 'polite');
  text.textContent = sentence;
  run = onAction;
  button.hidden = !action;
  button.textContent = action;
  notice.classList.add('shown');
  hint.hidden = true;
  if (!action) timer = setTimeout(hideNotice, seconds * 1000);
}

export function hideNotice() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  run = null;
  notice.classList.remove('shown');
  text.textContent = '';
  button.hidden = true;
  hint.hidden = false;
}

// The notice's button acts, then the notice goes; the focus goes back to
// the picture where a pointer pressed it.
button.addEventListener('mousedown', (e) => e.preventDefault());
button.addEventListener('click', () => {
  const then = run;
  hideNotice();
  if (then) then();
});
