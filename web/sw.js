'use strict';

// Keeps the whole site after one visit, so the game starts and plays with
// the network off. Each build of the site has its own version (a digest of
// its files, stamped in when the site is built): a changed site brings a
// changed worker, which the browser installs beside the one in use. It
// fetches and keeps the new files whole, then waits: a page is served by one
// version from its first file to its last, and only once a page of the old
// version has loaded everything does it let the new one take over, for the
// next visit. The first version to come takes over at once: there is no
// other to mix with.
const VERSION = 'bosco-@BOSCO_SITE_VERSION@';
const FILES = [@BOSCO_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(VERSION)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })))),
  );
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') {
    self.skipWaiting();
  }
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const older = (await caches.keys()).filter((name) => name.startsWith('bosco-') && name !== VERSION);
    await Promise.all(older.map((name) => caches.delete(name)));
    if (older.length === 0) {
      await self.clients.claim();
    }
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) {
    return;
  }
  event.respondWith(
    caches.open(VERSION).then(async (cache) =>
      (await cache.match(request, { ignoreSearch: true })) ||
      (request.mode === 'navigate' && (await cache.match('./'))) ||
      fetch(request)),
  );
});
