// The service worker keeps the site for a visit without the network. Where
// there is none (a file opened directly, some private modes) the page runs
// as it is. It is registered once the first picture is up, so that its
// fetches do not hold up the start.
let asked = false;
export function askForWorker() {
  if (asked) return;
  asked = true;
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
