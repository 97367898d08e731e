'use strict';

// Keeps the whole site after one visit, so the game starts and plays with
// the network off. Each build of the site has its own version (a digest of
// its files, stamped in when the site is built): a changed site brings a
// changed worker, which the browser installs at the next visit. It fetches
// and keeps the new files whole before it takes over, and only then drops
// the old ones, so a page never mixes the files of two versions.
const VERSION = 'bosco-@BOSCO_SITE_VERSION@';
const FILES = [@BOSCO_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(VERSION)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((name) => name.startsWith('bosco-') && name !== VERSION).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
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
