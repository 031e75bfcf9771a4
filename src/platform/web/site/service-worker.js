// The offline copy: every file of one version of the site (the page, the
// app's .js and .wasm, the manifest, the icons and the whole pack) kept in
// the browser's Cache Storage, in a cache named by the version, and served
// from it to the pages of that version.
//
// `make web` writes this file into the site with the version and the list of
// files filled in (tools/web_offline.cmake): the version is computed from the
// contents of every file, so a new site or pack is a new worker, which the
// browser installs beside the one at work. It fills a cache of its own
// completely, each file checked against the digest the list gives it, before
// it may take over; a fetch that fails, or a file that is not the one listed,
// leaves no cache behind, and the browser tries again on the next visit.
// The new worker then waits until no page of the old version is open (the
// pages open keep being served by their own version's cache), or until the
// only page open asks for it. Once at work, it deletes every older copy.
'use strict';

const version = '@HADITH_OFFLINE_VERSION@';
// [path from the site's root, bytes, the first 16 hex digits of its SHA-256]
const files = [@HADITH_OFFLINE_FILES@];

const cachePrefix = 'hadith-reader-';
const cacheName = cachePrefix + version;
const fetchesAtOnce = 3;
const redirectedAway = 'redirected to another site, whose files the offline copy does not keep';
const listed = new Set(files.map(([path]) => path));

function tellPages(offline) {
  return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
    for (const page of pages) page.postMessage({ offline: { ...offline, version } });
  });
}

async function digestOf(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...hash.slice(0, 8)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// The listed file at `path` as the server gives it, its bytes and headers,
// read no further than its listed `bytes` (and one, to tell a longer file):
// a body without end costs no more. Throws with the reason it is not the
// file: the server's status, a redirect to another site, another length.
async function fetchListed(path, bytes) {
  let response;
  try {
    response = await fetch(path, { cache: 'no-cache' });
  } catch (e) {
    // A redirect to another site that does not let this one read it fails
    // as a network error: asked again without following, it is told apart.
    const again = await fetch(path, { cache: 'no-cache', redirect: 'manual' }).catch(() => null);
    if (again && again.type === 'opaqueredirect') throw new Error(`${path}: ${redirectedAway}`);
    throw new Error(`${path}: ${e && e.message ? e.message : e}`);
  }
  if (new URL(response.url).origin !== self.location.origin) {
    throw new Error(`${path}: ${redirectedAway} (${new URL(response.url).origin})`);
  }
  if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`.trim());
  const reader = response.body.getReader();
  const body = new Uint8Array(bytes);
  let got = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (got + value.length > bytes) {
      reader.cancel().catch(() => {});
      throw new Error(`${path}: larger than the ${bytes} bytes listed`);
    }
    body.set(value, got);
    got += value.length;
  }
  if (got !== bytes) {
    throw new Error(`${path}: ${got} bytes, not the ${bytes} listed`);
  }
  return { body, headers: response.headers };
}

// Fills this version's cache with every listed file, telling the pages how
// far it is; throws on the first file that cannot be had as listed.
async function fill() {
  // A cache left half filled by an earlier try that was cut short is begun again.
  await caches.delete(cacheName);
  const cache = await caches.open(cacheName);
  const total = files.reduce((sum, [, bytes]) => sum + bytes, 0);
  let done = 0, next = 0, told = 0, failure = null;
  const copyNext = async () => {
    while (!failure && next < files.length) {
      const [path, bytes, digest] = files[next++];
      try {
        const { body, headers } = await fetchListed(path, bytes);
        if ((await digestOf(body)) !== digest) {
          throw new Error(`${path}: not the file of this version (the site changed while it was copied)`);
        }
        if (failure) return;
        await cache.put(path, new Response(body, { status: 200, headers }));
      } catch (e) {
        failure = failure || e;
        return;
      }
      done += bytes;
      if (done === total || done - told >= total / 50) {
        told = done;
        tellPages({ state: 'copying', done, total });
      }
    }
  };
  await Promise.all(Array.from({ length: fetchesAtOnce }, copyNext));
  if (failure) throw failure;
  // An older version that took over meanwhile deletes every copy but its own.
  if (!(await caches.has(cacheName))) throw new Error('the copy was deleted while it was made');
}

self.addEventListener('install', (event) => {
  event.waitUntil(fill().then(
    () => tellPages({ state: 'complete' }),
    async (e) => {
      await caches.delete(cacheName);
      await tellPages({ state: 'failed', reason: e && e.message ? e.message : String(e) });
      throw e;
    }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// A page's request for a file of the site is answered from this version's
// cache; a navigation is the page itself, whatever its query. Anything else,
// or a file the cache has lost, goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const root = new URL(self.registration.scope).pathname;
  if (url.origin !== self.location.origin || !url.pathname.startsWith(root)) return;
  let path = url.pathname.slice(root.length);
  if (request.mode === 'navigate' && (path === '' || path === 'index.html')) path = 'index.html';
  if (!listed.has(path)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(path))
    .then((kept) => kept || fetch(request)));
});

// The waiting version takes over when the only page open asks: that page
// then reloads as the new version. With other pages open it waits for them.
self.addEventListener('message', (event) => {
  if (!event.data || event.data.takeOver !== true) return;
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
    if (pages.length <= 1) return self.skipWaiting();
    event.source.postMessage({ offline: { state: 'others-open', pages: pages.length, version } });
  }));
});
