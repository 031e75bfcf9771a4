// The pack's images for the drawer: each fetched from pack/images/ by URL and
// decoded by the browser (createImageBitmap, off the main thread) the first
// time it is drawn or wanted ahead; the list wanted ahead fetched most wanted
// first, a few at a time. An image drawn before it has come draws nothing,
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

  function fetchImage(name) {
    const entry = { state: 'loading', bitmap: null, drawn: false };
    images.set(name, entry);
    const file = `images/${name}.png`;
    const done = fetch(packUrl + file)
      .then((r) => {
        if (!r.ok) throw new Error(`${r.status} ${r.statusText}`.trim());
        return r.blob();
      })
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
          report(`content: ${file}: ${e && e.message ? e.message : 'cannot be decoded'}`);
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
