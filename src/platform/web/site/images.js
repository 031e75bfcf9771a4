// The pack's images for the drawer: each fetched from pack/images/ by URL (the
// file or the slice of a bundle the index names, else NAME.png) and decoded
// by the browser (createImageBitmap, off the main thread) the first time it
// is drawn or wanted ahead; the list wanted ahead fetched most wanted first, a
// few at a time, once the first screen has shown. A bundle is fetched once, no longer than its slices reach,
// and each image in it is still a picture of its own, decoded and released on
// its own. The app sees each image's header (PNG or WebP) as it comes,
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
  // name -> { file, offset, length } from the index; a bundle's file -> how
  // far its slices reach, and its bytes on their way.
  const files = new Map();
  const reach = new Map();
  const bundles = new Map();
  const typeOf = (file) => (file.endsWith('.png') ? 'image/png' : 'image/webp');
  const longer = (bytes) => new Error(`longer than an image of its size can be (${bytes} bytes); not shown`);

  function bundle(file) {
    let p = bundles.get(file);
    if (!p) {
      p = fetchAtMost(packUrl + file, reach.get(file)).then(({ bytes }) => new Blob([bytes]));
      p.catch(() => bundles.delete(file));
      bundles.set(file, p);
    }
    return p;
  }

  // The image's bytes as a Blob, once the app has seen its header and given
  // the most it may be; null when the app refuses it.
  function bytesOf(name, where) {
    const type = typeOf(where.file);
    const capOf = (head) => fits.header(name, head);
    if (where.offset >= 0) {
      return bundle(where.file).then(async (b) => {
        if (b.size < where.offset + where.length) throw new Error(`not in ${where.file}, which has ${b.size} bytes`);
        const part = b.slice(where.offset, where.offset + where.length, type);
        const cap = capOf(new Uint8Array(await part.slice(0, packRules.pngHeaderBytes).arrayBuffer()));
        if (!cap) return null;
        if (part.size > cap) throw longer(part.size);
        return part;
      });
    }
    return fetchesOnTheirWay.during(async () => {
      const read = await readAtMost(await fetchFile(packUrl + where.file), { head: packRules.pngHeaderBytes, capOf });
      if (!read) return null;
      if (read.over) throw longer(read.bytes - 1);
      return new Blob(read.chunks, { type });
    });
  }

  function fetchImage(name) {
    const entry = { state: 'loading', bitmap: null, drawn: false };
    images.set(name, entry);
    const where = files.get(name) || { file: `images/${name}.png`, offset: -1 };
    const file = where.offset >= 0 ? `${where.file} (${name})` : where.file;
    const refused = () => { entry.state = 'failed'; };
    const done = bytesOf(name, where)
      .then((blob) => blob && createImageBitmap(blob))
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
          const why = e && e.message ? e.message.replace(packUrl + where.file + ': ', '') : 'cannot be decoded';
          pageFetches.sayUnlessLeft(e, () => report(`content: ${file}: ${why}`));
        });
    return { entry, done };
  }

  // Nothing is fetched ahead before the first screen has shown whole, so
  // that its own images have the network to themselves.
  let aheadHeld = true;

  function pump() {
    while (!aheadHeld && inFlight < fetchesAtOnce && queue.length) {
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
    // Takes the index's image lines: where each image is (words as the app splits them).
    useIndex(lines) {
      for (const line of lines) {
        const w = line.split(/[ \t\v\f\r]+/).filter(Boolean);
        if (w[0] !== 'image' || (w.length !== 5 && w.length !== 7) || !plainPath(w[4])) continue;
        const where = w.length === 7 ? { file: w[4], offset: Number(w[5]), length: Number(w[6]) }
                                     : { file: w[4], offset: -1 };
        if (where.offset >= 0) {
          if (!(Number.isSafeInteger(where.offset) && Number.isSafeInteger(where.length))) continue;
          reach.set(where.file, Math.max(reach.get(where.file) || 0, where.offset + where.length));
        }
        files.set(w[1], where);
      }
    },
    // The first screen has shown: what is wanted ahead is fetched now.
    fetchAhead() {
      aheadHeld = false;
      pump();
    },
    // Starts fetching a bundle before any image in it is asked for (the first screen's).
    preload(file) {
      if (reach.has(file)) bundle(file).catch(() => {});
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
