// The service worker keeps the site for a visit without the network. Where
// there is none (a file opened directly, some private modes) the page runs
// as it is. It is registered once the first picture is up, so that its
// fetches do not hold up the start; the browser asks for the worker's
// script past its HTTP cache, so a new build's worker is seen at once.
let asked = false;
export function askForWorker() {
  if (asked) return;
  asked = true;
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch(() => {});
}
