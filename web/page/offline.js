// The service worker keeps the site for a visit without the network. Where
// there is none (a file opened directly, some private modes) the page runs
// as it is. It is registered once the first picture is up, so that its
// fetches do not hold up the start; the browser asks for the worker's
// script past its HTTP cache, so a new build's worker is seen at once.
//
// A new build's worker takes over the pages open at once; a page of an
// older build then says, in the bar, that a new version is ready, and
// reloads when asked (never by itself: a game goes on). The page knows its
// build by the name index.html gives it (web/hash_site.py); a worker that
// takes over says its own when asked. A page left open looks for a new
// build again when it is shown after an hour or more.
import { showNotice } from './notice.js';

const build = (document.querySelector('meta[name="nuvo-build"]') || {}).content || '';
const lookAgain = 60 * 60 * 1000;
let asked = false;
let told = false;
let lookedAt = 0;

function heard(event) {
  const theirs = event.data && event.data.build;
  if (told || !build || !theirs || theirs === 'nuvo-' + build) return;
  told = true;
  showNotice('A new version is ready:', { action: 'Reload', run: () => location.reload() });
}

export function askForWorker() {
  if (asked) return;
  asked = true;
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  lookedAt = Date.now();
  navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).then((registration) => {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState !== 'visible' || Date.now() - lookedAt < lookAgain) return;
      lookedAt = Date.now();
      registration.update().catch(() => {});
    });
  }).catch(() => {});
  navigator.serviceWorker.addEventListener('message', heard);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (navigator.serviceWorker.controller) navigator.serviceWorker.controller.postMessage('build?');
  });
}
