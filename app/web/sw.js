// Offline play: the first visit stores the whole build; later visits are
// answered from it, so the game starts without a network. scripts/web writes
// the build's version in, so a new build makes a new worker: it stores the
// new files, takes over, and drops the old build's cache.
var version = /*CG_VERSION*/"dev"/*CG_VERSION*/;
var cacheName = 'colorgame-' + version;
var files = ['./', 'index.html', 'loader.js', 'colorgame.js', 'colorgame.wasm', 'colorgame.data',
             'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', function(e) {
  e.waitUntil(caches.open(cacheName).then(function(c) {
    return c.addAll(files.map(function(f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(e) {
  e.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(n) { return n.indexOf('colorgame-') === 0 && n !== cacheName; })
                            .map(function(n) { return caches.delete(n); }));
  }).then(function() { return self.clients.claim(); }));
});

// The network first (a rebuilt game is seen at once), the stored build when
// the network fails. Page parameters do not change the files.
self.addEventListener('fetch', function(e) {
  if (e.request.method !== 'GET') return;
  var url = new URL(e.request.url);
  if (url.origin !== location.origin) return;
  e.respondWith(fetch(e.request).catch(function() {
    return caches.open(cacheName).then(function(c) {
      return c.match(e.request, { ignoreSearch: true }).then(function(r) {
        return r || Promise.reject(new Error('offline and not stored: ' + url.pathname));
      });
    });
  }));
});
