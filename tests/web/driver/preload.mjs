// Scripts run in a page before its own, for an engine whose driver cannot
// add them (WebKit's classic WebDriver): the test server writes them into the
// page's HTML when the page is asked for with `engine-preload=ID`.
// A page served by the offline copy, not the server, gets none.
export const preloadParameter = 'engine-preload';
const scripts = new Map();
let next = 0;

// Registers a list of sources; their id goes in the page's address.
export function registerPreload(sources) {
  const id = String(++next);
  scripts.set(id, sources);
  return id;
}

export function withPreload(url, id) {
  const u = new URL(url);
  u.searchParams.set(preloadParameter, id);
  return u.href;
}

// The HTML with the scripts of the address's id before its first script.
export function injectPreload(html, address) {
  const id = new URL(address, 'http://x').searchParams.get(preloadParameter);
  const sources = id && scripts.get(id);
  if (!sources) return html;
  const tags = sources.map((s) =>
    `<script>(0, eval)(decodeURIComponent(escape(atob('${Buffer.from(s).toString('base64')}'))))</script>`).join('');
  const at = html.indexOf('<script');
  return at < 0 ? html + tags : html.slice(0, at) + tags + html.slice(at);
}

// What a page says, kept where the driver can read it: its uncaught errors
// and its console's lines.
export const collector = `(() => {
  const kept = { errors: [], messages: [] };
  window.engineCollected = kept;
  addEventListener('error', (e) => kept.errors.push(e.message));
  addEventListener('unhandledrejection', (e) => kept.errors.push(String(e.reason && e.reason.message || e.reason)));
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const own = console[level].bind(console);
    console[level] = (...parts) => { kept.messages.push(parts.map(String).join(' ')); own(...parts); };
  }
})();`;
