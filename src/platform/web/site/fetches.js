// The page's own fetches of the site's files: a file's bytes, text or blob,
// failing with a line that names it when the server does not give it; and
// whether any is on its way (the offline copy lets them go first). Each is
// asked for with the site's version (?v=, the page's hadith-version meta,
// tools/web_offline.cmake), so that a host may keep files for long: a new
// build asks for new URLs.
'use strict';

const siteVersion = (document.querySelector('meta[name="hadith-version"]') || {}).content || '';
function versioned(url) {
  return siteVersion && !/[?:]/.test(url) ? `${url}?v=${siteVersion}` : url;
}

const pageFetches = {
  count: 0,
  // Each called with true when the first fetch starts, false when the last one ends.
  listeners: new Set(),
  tell(busy) {
    for (const listener of this.listeners) listener(busy);
  },
};

async function fetchOk(url, as = 'arrayBuffer') {
  if (pageFetches.count++ === 0) pageFetches.tell(true);
  try {
    const response = await fetch(versioned(url));
    if (!response.ok) {
      const e = new Error(`${url}: ${response.status} ${response.statusText}`.trim());
      // What the server said, for a line that names the file its own way.
      e.reason = `${response.status} ${response.statusText}`.trim();
      throw e;
    }
    return await (as === 'text' ? response.text() : as === 'blob' ? response.blob() : response.arrayBuffer());
  } finally {
    if (--pageFetches.count === 0) pageFetches.tell(false);
  }
}
