// The offline copy of the game: every file of this build, cached under the build's version.
// A new build's worker installs beside the running one and waits; the page lets it take over at
// the next start, before any game file loads, and the old version's cache is then dropped. So a
// start never mixes two versions' files, and an update is played from the start after it.
// scripts/web writes the version and the list of files. The game's files have versioned
// addresses (file?v=<version>), which the browser's HTTP cache may give straight from the first
// visit's download; the few others (the page, the manifest, the icons) are fetched anew.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'towndefuse-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: f.includes('?v=') ? 'default' : 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('towndefuse-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// This build's files from the cache (a start without the network); anything else, and a file
// the cache lost, from the network. A navigation to the game's folder is its page.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: request.mode === 'navigate' }).then((hit) => {
        if (hit) return hit;
        if (request.mode === 'navigate') return cache.match('index.html').then((page) => page || fetch(request));
        return fetch(request);
      })));
});
