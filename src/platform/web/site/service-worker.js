// The offline copy: every file of one version of the site (the page, the
// app's .js and .wasm, the manifest, the icons and the whole pack, its sounds
// in the one form the page chose: service-worker.js?sound=FORM) kept in the
// browser's Cache Storage, in a cache named by the version, and served from
// it to the pages of that version.
//
// `make web` writes this file into the site with the version and the list of
// files filled in (tools/web_offline.cmake): the version is computed from the
// contents of every file, so a new site or pack is a new worker, which the
// browser installs beside the one at work. It fills a cache of its own file
// by file, each file checked against the size and digest the list gives it
// and kept the moment it is; it may take over only once every file is there.
// A fetch that fails, or a file that is not the one listed, ends this try
// but keeps every file copied (a visit cut short, or the browser's limit on
// an install's time, keeps them too): the next try, on the next visit,
// checks what is kept and fetches only the rest. While the page has fetches
// of its own on their way (a sound after Play, the next page's images) the
// copy waits for them, so that they go first.
// WebKit empties, once an install fails, every cache that only its worker
// had open (the names stay, with no records), and a record put again into
// such a cache under a URL it lost is lost too, though the put succeeds: so
// the worker names its cache to the pages as it begins, and a page that
// opens it too has what was copied kept; a cache found empty is made anew,
// and a copy that does not hold every file it was given fails and is made anew.
// The new worker then waits until no page of the old version is open (the
// pages open keep being served by their own version's cache), or until the
// only page open asks for it. Once at work, it deletes every older copy.
'use strict';

const version = '@HADITH_OFFLINE_VERSION@';
// The version the page asks for the other files by (?v=): the same URLs, so
// that a file the page has fetched comes from the browser's HTTP cache.
const assets = '@HADITH_ASSETS_VERSION@';
const unversioned = new Set(['index.html']);
// [path from the site's root, bytes, the first 16 hex digits of its SHA-256]
const files = [@HADITH_OFFLINE_FILES@];

const cachePrefix = 'hadith-reader-';
const cacheName = cachePrefix + version;
const fetchesAtOnce = 6;
// A sound of the pack that is also there in the form the page chose, in
// another form: only the chosen one is kept (sounds/24-0.flac beside 24-0.ogg).
const chosen = new URL(self.location.href).searchParams.get('sound');
const inChosenForm = new Set(files.map(([path]) => path)
  .filter((path) => chosen !== null && path.startsWith('pack/sounds/') && path.endsWith('.' + chosen))
  .map((path) => path.slice(0, -chosen.length - 1)));
const otherForm = (path) => path.startsWith('pack/sounds/') && !path.endsWith('.' + chosen) &&
  inChosenForm.has(path.slice(0, path.lastIndexOf('.')));
const kept = files.filter(([path]) => !otherForm(path));
const redirectedAway = 'redirected to another site, whose files the offline copy does not keep';
const listed = new Set(kept.map(([path]) => path));
// How long the copy waits at most for the page's own fetches before it goes on.
const pageFirstMs = 3000;

// The path of the site's root, which a file's path is taken from.
const root = () => new URL(self.registration.scope).pathname;

function tellPages(offline) {
  return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
    for (const page of pages) page.postMessage({ offline: { ...offline, version } });
  });
}

async function digestOf(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...hash.slice(0, 8)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// The page's fetches on their way, as it tells them: the copy waits while there are any.
let pageBusy = false;
let waiting = [];
function pageDone() {
  if (!pageBusy) return Promise.resolve();
  return new Promise((resolve) => {
    waiting.push(resolve);
    setTimeout(resolve, pageFirstMs);
  });
}

// The listed file at `path` as the server gives it, its bytes and headers,
// read no further than its listed `bytes` (and one, to tell a longer file):
// a body without end costs no more. Asked for by the site's version, as the
// page asks (the page itself afresh). Throws with the reason it is not the
// file: the server's status, a redirect to another site, another length.
async function fetchListed(path, bytes) {
  const url = unversioned.has(path) ? path : `${path}?v=${assets}`;
  const mode = unversioned.has(path) ? 'no-cache' : 'default';
  let response;
  try {
    response = await fetch(url, { cache: mode });
  } catch (e) {
    // A redirect to another site that does not let this one read it fails
    // as a network error: asked again without following, it is told apart.
    const again = await fetch(url, { cache: mode, redirect: 'manual' }).catch(() => null);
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

// Whether `body` is the listed file.
async function isListed(body, bytes, digest) {
  return body.byteLength === bytes && (await digestOf(body)) === digest;
}

// Fills this version's cache with every listed file not yet in it, telling
// the pages how far it is; each file is kept as soon as it is checked. A
// file kept by an earlier try is checked again, and fetched again when it is
// not the listed one. Throws, once every file was tried, on the first that
// could not be had as listed.
async function fill() {
  if (await caches.has(cacheName) && (await (await caches.open(cacheName)).keys()).length === 0) {
    await caches.delete(cacheName);
  }
  const cache = await caches.open(cacheName);
  const total = kept.reduce((sum, [, bytes]) => sum + bytes, 0);
  let done = 0, next = 0, told = 0, failure = null;
  await tellPages({ state: 'copying', done, total, cache: cacheName });
  const copyNext = async () => {
    while (next < kept.length) {
      const [path, bytes, digest] = kept[next++];
      try {
        const had = await cache.match(path);
        if (!had || !(await isListed(await had.arrayBuffer(), bytes, digest))) {
          await pageDone();
          const { body, headers: given } = await fetchListed(path, bytes);
          if (!(await isListed(body, bytes, digest))) {
            throw new Error(`${path}: not the file of this version (the site changed while it was copied)`);
          }
          const headers = new Headers(given);
          // The body is kept decoded: its encoding and length are the network's.
          headers.delete('Content-Encoding');
          headers.delete('Content-Length');
          await cache.put(path, new Response(body, { status: 200, headers }));
        }
      } catch (e) {
        failure = failure || e;
        continue;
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
  const held = new Set((await cache.keys()).map((request) => new URL(request.url).pathname.slice(root().length)));
  const lost = kept.filter(([path]) => !held.has(path));
  if (lost.length) {
    await caches.delete(cacheName);
    throw new Error(`the browser kept ${kept.length - lost.length} of the ${kept.length} files given to it ` +
                    `(${lost[0][0]} lost); the next try copies them anew`);
  }
  // An older version that took over meanwhile deletes every copy but its own.
  if (!(await caches.has(cacheName))) throw new Error('the copy was deleted while it was made');
}

self.addEventListener('install', (event) => {
  event.waitUntil(fill().then(
    () => tellPages({ state: 'complete' }),
    async (e) => {
      // What was copied is kept for the next try.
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
  if (url.origin !== self.location.origin || !url.pathname.startsWith(root())) return;
  let path = url.pathname.slice(root().length);
  if (request.mode === 'navigate' && (path === '' || path === 'index.html')) path = 'index.html';
  if (!listed.has(path)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(path))
    .then((kept) => kept || fetch(request)));
});

// The waiting version takes over when the only page open asks: that page
// then reloads as the new version. With other pages open it waits for them.
self.addEventListener('message', (event) => {
  if (event.data && typeof event.data.pageBusy === 'boolean') {
    pageBusy = event.data.pageBusy;
    if (!pageBusy) {
      for (const resolve of waiting) resolve();
      waiting = [];
    }
    return;
  }
  if (!event.data || event.data.takeOver !== true) return;
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
    if (pages.length <= 1) return self.skipWaiting();
    event.source.postMessage({ offline: { state: 'others-open', pages: pages.length, version } });
  }));
});
