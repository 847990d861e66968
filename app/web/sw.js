// laptown's service worker: keeps one release of the page (index.html, its script, the game's code
// and data, the manifest) so that the game opens at once on a repeat visit, and with no network at
// all. A newer release installs beside it and waits; the page offers it to the player, and it takes
// over when the player taps (the page saves and reloads), never in the middle of a game.
'use strict';

const kRelease = { version: 'dev', files: [] };  // publish.mjs names this release's files here
const kPrefix = 'laptown-';
const kCache = kPrefix + kRelease.version;
const kIndex = 'index.html';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // The page is checked against this worker's release: one deployed since this worker was fetched
    // names other files, which this worker does not keep. Installing fails then, and the browser
    // tries again with the newer worker.
    const index = await fetch(kIndex, { cache: 'no-cache' });
    if (!index.ok) throw new Error(`${kIndex}: ${index.status}`);
    const text = await index.clone().text();
    if (!text.includes(`<meta name="laptown-version" content="${kRelease.version}">`))
      throw new Error(`${kIndex} is not of release ${kRelease.version}`);
    // The hashed files come from the browser's cache when the page has just loaded them.
    await cache.addAll(kRelease.files);
    await cache.put(kIndex, index);
    // The first release takes the page that installed it at once; a later one waits for the tap.
    // (Not awaited: the promise may only settle once this worker is active, after this handler.)
    if (!self.registration.active) self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's "tap to update": this waiting release takes over.
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'take-over') self.skipWaiting();
});

function isPage(url) {
  const scope = new URL(self.registration.scope);
  return url.pathname === scope.pathname || url.pathname === scope.pathname + kIndex;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // Any query (?scene=2&fresh) opens the same page.
    if (!isPage(url)) return;
    event.respondWith(caches.open(kCache)
      .then((cache) => cache.match(kIndex))
      .then((hit) => hit || fetch(request)));
    return;
  }
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(request, { ignoreVary: true }))
    .then((hit) => hit || fetch(request)));
});
