// The offline copy of the game: every file of this build, cached under the build's version.
// scripts/web writes the version and the list of files. The game's files have versioned
// addresses (file?v=<version>); the browser's HTTP cache may give them straight from the first
// visit's download, while the few others (the page, the manifest, the icons) are fetched anew.
//
// An update: the browser finds a new worker when the page starts; it caches its build's files
// and takes charge at once. A game that is running keeps its own build's files: a versioned
// address is answered from that version's cache, which stays until the update after (so a
// start never mixes two builds). The next start (a reload, or opening the game again) is a
// navigation the new worker answers with the new page: the update plays from there.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'towndefuse-';
const CACHE = PREFIX + VERSION;
const ORDER = 'towndefuse.order';  // which build's cache was in charge last

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: f.includes('?v=') ? 'default' : 'reload' }))))
    .then(() => self.skipWaiting()));
});

// Keeps this build's cache and the one before it (a page may still be playing that build);
// older ones go.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = (await caches.keys()).filter((n) => n.startsWith(PREFIX) && n !== CACHE);
    const previous = await previousCache(names);
    await Promise.all(names.filter((n) => n !== previous).map((n) => caches.delete(n)));
    await caches.open(ORDER).then((c) => c.put('current', new Response(CACHE)));
    await self.clients.claim();
  })());
});

// The cache of the build this one replaced (written down by that build when it took charge).
async function previousCache(names) {
  const order = await caches.open(ORDER);
  const hit = await order.match('current');
  const name = hit ? await hit.text() : '';
  return names.includes(name) ? name : '';
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    // A versioned file from its own build's cache, wherever that build is in the order.
    const version = url.searchParams.get('v');
    if (version) {
      const own = await caches.match(request, { cacheName: PREFIX + version });
      if (own) return own;
    }
    const cache = await caches.open(CACHE);
    const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    if (hit) return hit;
    if (request.mode === 'navigate') return (await cache.match('index.html')) || fetch(request);
    return fetch(request);
  })());
});
