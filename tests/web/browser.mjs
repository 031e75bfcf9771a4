// What the browser tests share: the site served over the loopback (with a
// way to break a file of it), a browser engine emulating a phone (the one
// chosen by --engine=NAME or HADITH_BROWSER: ./driver/index.mjs), and
// touches and waits in the app's logical screen coordinates.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { engine, launchEngine } from './driver/index.mjs';
import { injectPreload } from './driver/preload.mjs';
import { startPulse } from './driver/pulse.mjs';

export { engine };

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.wav': 'audio/wav', '.ogg': 'audio/ogg', '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8', '.layout': 'text/plain; charset=utf-8', '.json': 'application/json',
};

// A text file of the pack of the site `site`: its own file, or the slice of
// a bundle the site's index gives (a site in its web forms).
export async function packText(site, file) {
  const index = await readFile(join(site, 'pack/pack-index.txt'), 'utf8');
  const slice = index.split('\n').map((l) => l.split(' ')).find((w) => (w[0] === 'text' || w[0] === 'later') &&
                                                                       w[1] === file && w.length === 5);
  if (!slice) return readFile(join(site, 'pack', file), 'utf8');
  const bytes = await readFile(join(site, 'pack', slice[2]));
  return bytes.subarray(Number(slice[3]), Number(slice[3]) + Number(slice[4])).toString('utf8');
}

// Serves `root` on 127.0.0.1 at a free port. `faults` maps a path ("/pack/images/x.png")
// to what is sent instead: a status number, a Buffer of bytes, or a function
// `(request, response)` that answers it (a body without end, a redirect).
// `headers` are added to every response (the benchmark's cross-origin
// isolation, which the browser's measure of a page's memory needs).
export async function serve(root, faults = new Map(), headers = {}) {
  let bytesSent = 0;
  const server = createServer(async (request, response) => {
    const asked = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const path = asked === '/' ? '/index.html' : asked;
    const fault = faults.get(path);
    if (typeof fault === 'function') {
      fault(request, response);
      return;
    }
    if (typeof fault === 'number') {
      response.writeHead(fault).end();
      return;
    }
    try {
      let body = fault instanceof Buffer ? fault : await readFile(join(root, path));
      if (path === '/index.html') body = Buffer.from(injectPreload(body.toString('utf8'), request.url));
      bytesSent += body.length;
      response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream', ...headers })
        .end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    bytesSent: () => bytesSent,
    // Stops it at once, the browser's idle keep-alive connections included.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// The chosen engine's browser (driver/index.mjs says what `options` may hold),
// playing into a private sound server of its own: `browser.pulse.record()`
// records what it plays (driver/pulse.mjs).
export async function launch(nodeModules, options = {}) {
  const pulse = await startPulse();
  let browser;
  try {
    browser = await launchEngine(engine, nodeModules, { ...options, env: { ...options.env, ...pulse.env } });
  } catch (e) {
    await pulse.close();
    throw e;
  }
  const close = browser.close.bind(browser);
  browser.pulse = pulse;
  browser.close = async () => {
    try {
      await close();
    } finally {
      await pulse.close();
    }
  };
  return browser;
}

export const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
};

// A page of the site on the phone, in the browser or one of its contexts;
// `beforeLoad(page)` runs before it navigates. Its errors are page.pageErrors().
export async function openPhone(browser, url, beforeLoad = async () => {}) {
  const page = await browser.newPage();
  await beforeLoad(page);
  await page.emulate(phone);
  await page.goto(url);
  await firstScreenShown(page);
  return { page };
}

// Waits for the app's first screen; when it never comes, says what the page shows instead.
export const firstScreenShown = (page) =>
  page.waitForFunction(() => typeof hadithPage !== 'undefined' && hadithPage.firstScreenMs !== null, { timeout: 30000 })
    .catch(async (e) => {
      const shown = await page.evaluate(() => `${location.href}: ${document.body.innerText}`).catch(() => 'nothing');
      throw new Error(`no first screen: the page shows ${JSON.stringify(shown.slice(0, 300))} (${e.message})`);
    });

// When the first screen showed whole, from the navigation, and the bytes of
// the responses that had ended by then (the page's resource timing).
export const firstScreen = (page) => page.evaluate(() => {
  const ms = hadithPage.firstScreenMs;
  const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  const bytes = entries.filter((e) => e.responseEnd <= ms).reduce((sum, e) => sum + e.encodedBodySize, 0);
  return { ms, bytes };
});

export const shot = (page) => page.evaluate(() => hadithPage.shot());

// Waits until `predicate(shot)` holds; its text is shown when it never does.
export async function until(page, predicate, what, timeout = 10000) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeout) {
    last = await shot(page);
    if (predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 30));
  }
  throw new Error(`${what}: not within ${timeout} ms; the app shows ${last && last.screen}, ` +
                  `hadith ${last && last.state.hadith}, sound ${JSON.stringify(last && last.sound)}`);
}

// The middle of the first active element of a kind, in logical pixels.
export function middleOf(s, kind) {
  const e = s.elements.find((el) => el.kind === kind && el.active && el.visible);
  if (!e) throw new Error(`no active ${kind} on the ${s.screen} screen`);
  return [e.x + e.width / 2, e.y + e.height / 2];
}

export async function toPage(page, [x, y]) {
  return page.evaluate((x, y) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return [r.left + (x * r.width) / 720, r.top + (y * r.height) / 1280];
  }, x, y);
}

// A finger's tap at a logical point, or on the middle of an element kind.
export async function tap(page, where) {
  const point = typeof where === 'string' ? middleOf(await shot(page), where) : where;
  const [x, y] = await toPage(page, point);
  await page.touchscreen.tap(x, y);
}

// A finger laid at `from`, moved in `steps` to `to` over a few frames, lifted.
export async function swipe(page, from, to, steps = 8) {
  const [x0, y0] = await toPage(page, from);
  const [x1, y1] = await toPage(page, to);
  await page.touchscreen.touchStart(x0, y0);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps);
    await new Promise((r) => setTimeout(r, 16));
  }
  await page.touchscreen.touchEnd();
}

// Hadith n's Arabic page (its first part when in parts) at rest on the
// screen, with the swipe controller that takes the next touch there, and no
// other page on the screen or on its way.
export const pageAtRest = (s, n) => {
  const name = `hadith${String(n).padStart(2, '0')}`;
  const pages = s.elements.filter((e) => /^hadith\d\d_/.test(e.kind) && e.active && e.x > -720 && e.x < 720);
  return s.state.hadith === n && s.elements.some((e) => e.kind === 'swipe_controller') &&
         pages.some((e) => e.kind === `${name}_ar` || e.kind === `${name}_pg1_ar`) &&
         pages.every((e) => e.kind.startsWith(name) && e.x === 0);
};

// Hadith n at rest, and the app too: nothing left to change without input,
// so that a key pressed now is not dropped as one pressed mid-slide is.
export async function settledOn(page, n, what = `hadith ${n}`) {
  await until(page, (s) => pageAtRest(s, n), what);
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
}

// From the menu, through the list, to hadith n at rest.
export async function openHadith(page, n) {
  await tap(page, 'btn_start');
  const button = `btn_hadith${String(n).padStart(2, '0')}`;
  await until(page, (s) => s.elements.some((e) => e.kind === button && e.active), 'the list');
  await tap(page, button);
  await settledOn(page, n, `hadith ${n} opened`);
}

// First use: the tour's six steps, one a touch.
export async function walkTour(page) {
  for (let step = 0; step < 6; ++step) {
    await new Promise((r) => setTimeout(r, 250));
    await tap(page, [360, 500]);
  }
  await until(page, (s) => s.state.tool_tip === 0 && !s.elements.some((e) => e.kind.startsWith('tool_tip')),
              'the tour done');
}

export function check(condition, what) {
  if (!condition) throw new Error(what);
}

// Runs `body()` and says whether it passed, with the case's name (and why
// not): true when it did.
export async function reportCase(name, body) {
  try {
    await body();
    console.log(`ok    ${name}`);
    return true;
  } catch (e) {
    console.log(`FAIL  ${name}\n      ${e.message}`);
    return false;
  }
}

// Runs each case on one phone page of the site (served with `faults`), in
// order, and ends the process: 1 when a case failed or the page reported an
// error or a problem other than those `expected` matches. A case may be
// { name, body, skip: { engine: why } }: on that engine it is said and not run.
// `options` are the engine's (launch), `beforeLoad(page)` runs before the page loads.
export async function runCases(cases, { site, nodeModules, faults = new Map(), expected = () => false, options = {},
                                        beforeLoad = async () => {} }) {
  if (!site || !nodeModules) {
    console.error('usage: node TEST.mjs SITE NODE_MODULES');
    process.exit(2);
  }
  const server = await serve(site, faults);
  const browser = await launch(nodeModules, options);
  let failed = 0;
  try {
    const { page } = await openPhone(browser, server.url, beforeLoad);
    const { ms, bytes } = await firstScreen(page);
    console.log(`${engine}: first screen shown ${ms.toFixed(0)} ms after the navigation, ${(bytes / 1024).toFixed(0)} KiB ` +
                'fetched before it');
    for (const { name, body, skip = {} } of cases) {
      if (skip[engine]) {
        console.log(`skip  ${name}\n      ${engine}: ${skip[engine]}`);
        continue;
      }
      try {
        await body({ page, browser, url: server.url });
        console.log(`ok    ${name}`);
      } catch (e) {
        ++failed;
        console.log(`FAIL  ${name}\n      ${e.message}`);
      }
    }
    const problems = await page.evaluate(() => hadithPage.problems);
    for (const what of [...await page.pageErrors(), ...problems.filter((p) => !expected(p))]) {
      ++failed;
      console.log(`FAIL  the page said: ${what}`);
    }
  } finally {
    await browser.close();
    await server.close();
  }
  process.exit(failed ? 1 : 0);
}
