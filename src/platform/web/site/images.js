// The pack's images for the drawer: each fetched from pack/images/ by URL and
// decoded by the browser (createImageBitmap, off the main thread) the first
// time it is drawn or wanted ahead; the list wanted ahead fetched most wanted
// first, a few at a time. The app sees each file's PNG header as it comes,
// before a pixel is decoded, and the size decoded: an image of a size it did
// not lay out, or over its role's limit, is neither decoded nor drawn, and a
// file longer than a PNG of its size can be is read no further. An image
// drawn before it has come draws nothing, and its arrival wakes the page to
// draw the screen again. Released images are closed; the browser's cache
// keeps their bytes. Lacks: a bound of its own (the app's list ahead is
// bounded in bytes by the app).
'use strict';

// `fits.header(name, bytes)` gives the most bytes the file may have from its
// first packRules.pngHeaderBytes, 0 when it is not to be shown;
// `fits.decoded(name, width, height)` whether the bitmap may be shown (the
// app says why not).
function createImages({ packUrl, drawer, report, arrived, fits }) {
  // name -> { state: 'loading' | 'ready' | 'failed', bitmap, drawn }: `drawn` when a
  // frame drew it before it had come, so that its arrival draws the screen again.
  const images = new Map();
  let ahead = new Set();
  let queue = [];
  let inFlight = 0;
  let arrivals = false;

  function fetchImage(name) {
    const entry = { state: 'loading', bitmap: null, drawn: false };
    images.set(name, entry);
    const file = `images/${name}.png`;
    const refused = () => { entry.state = 'failed'; };
    const done = fetchFile(packUrl + file)
      .then((r) => readAtMost(r, { head: packRules.pngHeaderBytes, capOf: (head) => fits.header(name, head) }))
      .then((read) => {
        if (!read) return null;
        if (read.over) throw new Error(`longer than a PNG of its size can be (${read.bytes - 1} bytes); not shown`);
        return createImageBitmap(new Blob(read.chunks, { type: 'image/png' }));
      })
      .then(
        (bitmap) => {
          if (!bitmap) return refused();
          if (images.get(name) !== entry) return bitmap.close();
          if (!fits.decoded(name, bitmap.width, bitmap.height)) {
            bitmap.close();
            return refused();
          }
          entry.bitmap = bitmap;
          entry.state = 'ready';
          drawer.upload(bitmap);
          if (entry.drawn) {
            arrivals = true;
            arrived();
          }
        },
        (e) => {
          // Cut short by the page being left: no problem, and fetched again if it is shown again.
          if (pageFetches.ended(e)) {
            if (images.get(name) === entry) images.delete(name);
            return;
          }
          entry.state = 'failed';
          const why = e && e.message ? e.message.replace(packUrl + file + ': ', '') : 'cannot be decoded';
          pageFetches.sayUnlessLeft(e, () => report(`content: ${file}: ${why}`));
        });
    return { entry, done };
  }

  function pump() {
    while (inFlight < fetchesAtOnce && queue.length) {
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
