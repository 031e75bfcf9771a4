// The pack's images for the drawer: each fetched from pack/images/ by URL (the
// file or the slice of a bundle the index names, else NAME.png) and decoded
// by the browser (createImageBitmap, off the main thread) the first time it
// is drawn or wanted ahead; the list wanted ahead fetched most wanted first, a
// few at a time. A bundle is fetched once, and each image in it is still a
// picture of its own, decoded and released on its own. An image drawn before it has come draws nothing,
// and its arrival wakes the page to draw the screen again. Released images
// are closed; the browser's cache keeps their bytes. Lacks: a bound of its
// own (the app's list ahead is bounded in bytes by the app).
'use strict';

function createImages({ packUrl, drawer, report, arrived }) {
  // name -> { state: 'loading' | 'ready' | 'failed', bitmap, drawn }: `drawn` when a
  // frame drew it before it had come, so that its arrival draws the screen again.
  const images = new Map();
  const atOnce = 3;
  let ahead = new Set();
  let queue = [];
  let inFlight = 0;
  let arrivals = false;
  // name -> { file, offset, length } from the index; a bundle's file -> its bytes on their way.
  const files = new Map();
  const bundles = new Map();
  const typeOf = (file) => (file.endsWith('.png') ? 'image/png' : 'image/webp');

  function fetchBlob(file) {
    return fetchOk(packUrl + file, 'blob');
  }
  function bundle(file) {
    let p = bundles.get(file);
    if (!p) {
      p = fetchBlob(file);
      p.catch(() => bundles.delete(file));
      bundles.set(file, p);
    }
    return p;
  }

  function fetchImage(name) {
    const entry = { state: 'loading', bitmap: null, drawn: false };
    images.set(name, entry);
    const where = files.get(name) || { file: `images/${name}.png`, offset: -1 };
    const file = where.offset >= 0 ? `${where.file} (${name})` : where.file;
    const bytes = where.offset >= 0
      ? bundle(where.file).then((b) => {
        if (b.size < where.offset + where.length) throw new Error('not in the bundle');
        return b.slice(where.offset, where.offset + where.length, typeOf(where.file));
      })
      : fetchBlob(where.file).then((b) => new Blob([b], { type: typeOf(where.file) }));
    const done = bytes
      .then((blob) => createImageBitmap(blob))
      .then(
        (bitmap) => {
          if (images.get(name) !== entry) return bitmap.close();
          entry.bitmap = bitmap;
          entry.state = 'ready';
          drawer.upload(bitmap);
          if (entry.drawn) {
            arrivals = true;
            arrived();
          }
        },
        (e) => {
          entry.state = 'failed';
          report(`content: ${file}: ${e && (e.reason || e.message) ? e.reason || e.message : 'cannot be decoded'}`);
        });
    return { entry, done };
  }

  function pump() {
    while (inFlight < atOnce && queue.length) {
      const name = queue.shift();
      if (images.has(name)) continue;
      ++inFlight;
      fetchImage(name).done.finally(() => {
        --inFlight;
        pump();
      });
    }
  }

  function release(name) {
    const entry = images.get(name);
    if (!entry || entry.state === 'failed') return;
    if (entry.bitmap) {
      drawer.release(entry.bitmap);
      entry.bitmap.close();
    }
    images.delete(name);
  }

  return {
    // Takes the index's image lines: where each image is.
    useIndex(lines) {
      for (const line of lines) {
        const w = line.trim().split(/\s+/);
        if (w[0] !== 'image' || w.length < 5) continue;
        files.set(w[1], w.length >= 7 ? { file: w[4], offset: Number(w[5]), length: Number(w[6]) }
                                      : { file: w[4], offset: -1 });
      }
    },
    // Starts fetching a bundle before any image in it is asked for (the first screen's).
    preload(file) {
      bundle(file).catch(() => {});
    },
    // Draws the image if it has come; false while it is on its way.
    draw(name, x, y, opacity) {
      const entry = images.get(name) || fetchImage(name).entry;
      if (entry.state !== 'ready') {
        if (entry.state !== 'loading') return true;
        entry.drawn = true;
        return false;
      }
      drawer.image(entry.bitmap, x, y, opacity);
      return true;
    },
    // The images wanted ahead, most wanted first, in place of the last list.
    loadAhead(names) {
      const list = names.split('\n').filter(Boolean);
      ahead = new Set(list);
      queue = list;
      pump();
    },
    release,
    // Every image neither in `kept` (one name a line) nor wanted ahead is released.
    releaseExcept(kept) {
      const shown = new Set(kept.split('\n'));
      for (const name of [...images.keys()]) {
        if (!shown.has(name) && !ahead.has(name)) release(name);
      }
    },
    // Whether an image drawn before it came has arrived since the last call.
    takeArrivals() {
      const a = arrivals;
      arrivals = false;
      return a;
    },
    arriving: () => arrivals,
    onTheirWay: () => [...images.values()].filter((e) => e.state === 'loading').length,
  };
}
