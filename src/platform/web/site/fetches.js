// The page's own fetches of the site's files: a file's bytes, text or blob,
// failing with a line that names it when the server does not give it; a
// response read as it streams, never further than a cap; a list of files
// fetched a few at a time. Every fetch of the page ends when the page is left
// (pagehide), and one so ended is no problem to report. Each is asked for
// with the site's version (?v=, the page's hadith-version meta,
// tools/web_offline.cmake), so that a host may keep files for long: a new
// build asks for new URLs. Whether any is on its way is told to listeners
// (the offline copy lets them go first). Lacks: a fetch that stalls without
// failing is waited for.
'use strict';

const siteVersion = (document.querySelector('meta[name="hadith-version"]') || {}).content || '';
function versioned(url) {
  return siteVersion && !/[?:]/.test(url) ? `${url}?v=${siteVersion}` : url;
}

// Whether `path` is a file of the pack an index may name: up to 8 parts
// between '/', each of letters, digits, '.', '_' and '-', not beginning with
// '.' (content::plain_sound_file, part by part), so it stays in the pack.
function plainPath(path) {
  const parts = path.split('/');
  return parts.length <= 8 && parts.every((p) => /^[A-Za-z0-9_-][A-Za-z0-9._-]{0,254}$/.test(p));
}

// The page's fetches on their way, from the request to the body's end.
const fetchesOnTheirWay = {
  count: 0,
  // Each called with true when the first starts, false when the last ends.
  listeners: new Set(),
  tell(busy) {
    for (const listener of this.listeners) listener(busy);
  },
  async during(work) {
    if (this.count++ === 0) this.tell(true);
    try {
      return await work();
    } finally {
      if (--this.count === 0) this.tell(false);
    }
  },
};

// The files the page fetches at once, as the offline copy's worker does.
const fetchesAtOnce = 3;

// The page being left ends its fetches: the browser would cut them short
// anyway, and some browsers fail them with a network error as the next page
// starts to load, before this one hears it is being left.
const pageFetches = (() => {
  let controller = new AbortController();
  let left = false;
  // When the page was last told it may be left (a reload, another address):
  // a network failure soon after is the next page's load cutting it short.
  let leaving = -Infinity;
  window.addEventListener('beforeunload', () => { leaving = performance.now(); });
  window.addEventListener('pagehide', () => {
    left = true;
    controller.abort();
  });
  // A page kept by the browser and shown again fetches afresh.
  window.addEventListener('pageshow', (e) => {
    if (!e.persisted) return;
    left = false;
    controller = new AbortController();
  });
  const ended = (error) => left || (error && error.name === 'AbortError');
  return {
    get signal() { return controller.signal; },
    // Whether `error` ended a fetch because the page is being left.
    ended,
    // Calls `say()` unless `error` ended a fetch because the page is being
    // left: a network failure is said only once the page has stayed a
    // moment after it, and not soon after the page was told it may be left,
    // as one that a page being left cut short comes before it is left.
    sayUnlessLeft(error, say) {
      if (ended(error)) return;
      if (!error || !error.network) return say();
      ++this.waiting;
      setTimeout(() => {
        --this.waiting;
        if (!ended(error) && performance.now() - leaving > leavingMs) say();
      }, networkFailureWaitMs);
    },
    // How many network failures are waiting to be said.
    waiting: 0,
  };
})();
// How long a network failure waits to be said, and how long after the page
// was told it may be left none is.
const networkFailureWaitMs = 1000;
const leavingMs = 10000;

// The response index.html's own script asked for at once for the site's
// file `url`, handed to its first fetch alone; or null.
function earlyFetch(url) {
  const early = window.earlyFetches;
  const response = early && early.get(url);
  if (!response) return null;
  early.delete(url);
  return response;
}

// The response to a fetch of the site's file `url`, or an error naming it
// with why the response is not the file (its `status` kept): the server's
// status, or a redirect to another site.
async function fetchFile(url) {
  let response;
  try {
    response = await (earlyFetch(url) || fetch(versioned(url), { signal: pageFetches.signal }));
  } catch (e) {
    if (pageFetches.ended(e)) throw e;
    throw Object.assign(new Error(`${url}: cannot be fetched (${e && e.message ? e.message : e})`), { network: true });
  }
  if (!response.ok) {
    throw Object.assign(new Error(`${url}: ${response.status} ${response.statusText}`.trim()),
                        { status: response.status });
  }
  const origin = new URL(response.url, location.href).origin;
  if (origin !== location.origin) throw new Error(`${url}: redirected to another site (${origin})`);
  return response;
}

function fetchOk(url, as) {
  return fetchesOnTheirWay.during(async () => {
    const response = await fetchFile(url);
    return as === 'text' ? response.text() : as === 'blob' ? response.blob() : response.arrayBuffer();
  });
}

// Reads a response's body as it comes, never more than `cap` bytes and one:
// { chunks, bytes, over }, `over` when the body is longer than `cap` (the
// rest is not read: a body without end costs no more). With `capOf`, the
// first `head` bytes (all of them when the body is shorter) are handed to it
// as they come, and it gives the cap: 0 reads no further, and gives null.
async function readAtMost(response, { cap = Infinity, head = 0, capOf = null }) {
  if (!response.body) return capOf && !capOf(new Uint8Array(0)) ? null : { chunks: [], bytes: 0, over: false };
  const reader = response.body.getReader();
  const chunks = [];
  let bytes = 0, limit = cap, headSeen = !capOf;
  const stop = (result) => {
    reader.cancel().catch(() => {});
    return result;
  };
  for (;;) {
    const { done, value } = await reader.read();
    if (!done) {
      chunks.push(value);
      bytes += value.length;
    }
    if (!headSeen && (done || bytes >= head)) {
      headSeen = true;
      limit = capOf(joined(chunks, Math.min(bytes, head)));
      if (!limit) return stop(null);
    }
    if (bytes > limit) {
      // The last chunk cut where the cap and one byte end.
      const over = bytes - limit - 1;
      chunks[chunks.length - 1] = chunks[chunks.length - 1].subarray(0, chunks[chunks.length - 1].length - over);
      return stop({ chunks, bytes: limit + 1, over: true });
    }
    if (done) return { chunks, bytes, over: false };
  }
}

// The first `count` bytes of `chunks`, as one array.
function joined(chunks, count = chunks.reduce((sum, c) => sum + c.length, 0)) {
  const out = new Uint8Array(count);
  let at = 0;
  for (const c of chunks) {
    if (at >= count) break;
    const part = c.subarray(0, count - at);
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// A file of the site read no further than `cap` bytes and one: its bytes,
// and whether it is longer than `cap`; fails with a line naming it when the
// server does not give it.
function fetchAtMost(url, cap) {
  return fetchesOnTheirWay.during(async () => {
    const read = await readAtMost(await fetchFile(url), { cap });
    return { bytes: joined(read.chunks, read.bytes), over: read.over };
  });
}

// `work(item)` for every item, at most `atOnce` at a time: their results, in order.
async function inTurn(items, atOnce, work) {
  const results = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await work(items[i]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(atOnce, items.length) }, worker));
  return results;
}
