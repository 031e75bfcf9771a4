// The browser build over a pack made to hurt it, and a person's ways into
// it that are no use: each bad index line or pack file served is refused
// with the one line said, the app starts and the first screen comes (its
// time and the page's memory printed beside the demo pack's); the problems
// box never covers the app's controls and can be hidden; a page opened with
// ?script says what it is; the offline copy of a file served without end or
// redirected to another site fails with that reason said in the console and
// on the page (what was copied kept for the next try); and a fetch cut
// short by the page being left is no problem. In every engine; the
// JavaScript heap is printed where the engine tells it (Chromium's
// performance.memory).
// node hostile_pack_test.mjs SITE NODE_MODULES [--engine=NAME]
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { serve, launch, openPhone, runCases, until, tap, check, openHadith, walkTour, phone, engine } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body, skip = {}) => cases.push({ name, body, skip });

// ---- What the server sends in place of a file.

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const be32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32BE(v >>> 0); return b; };
const chunk = (type, data) => {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  return Buffer.concat([be32(data.length), body, be32(crc32(body))]);
};
const pngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const ihdr = (w, h, depth, colour) =>
  chunk('IHDR', Buffer.concat([be32(w), be32(h), Buffer.from([depth, colour, 0, 0, 0])]));
// A whole PNG of w x h black pixels, one bit each (small to send, w x h x 4 bytes decoded).
function blackPng(w, h) {
  const row = 1 + Math.ceil(w / 8);
  return Buffer.concat([pngSignature, ihdr(w, h, 1, 0), chunk('IDAT', deflateSync(Buffer.alloc(row * h), { level: 9 })),
                        chunk('IEND', Buffer.alloc(0))]);
}

// A body without end (after `head`), sent as fast as the browser takes it,
// until the browser stops reading; bounded all the same, in bytes and time.
const endless = (type, head = Buffer.alloc(0)) => (request, response) => {
  const piece = Buffer.alloc(64 * 1024, 0x61);
  const start = Date.now();
  let sent = 0;
  response.writeHead(200, { 'Content-Type': type });
  response.write(head);
  const more = () => {
    while (!response.destroyed && sent < 2 ** 31 && Date.now() - start < 60000) {
      sent += piece.length;
      if (!response.write(piece)) return response.once('drain', more);
    }
    response.end();
  };
  more();
};

// A 302 to the same path at another origin: the server's name, `localhost`, in place of its address.
const redirectAway = (server) => (request, response) => {
  response.writeHead(302, { Location: server().url.replace('127.0.0.1', 'localhost') + request.url.slice(1) }).end();
};

// ---- Measuring.

// Whether a process's command line is one of the engine's that run pages:
// Chromium's renderers, Firefox's content processes for tabs, WebKit's web processes.
const runsPages = {
  chromium: (cmdline) => cmdline.includes('--type=renderer'),
  firefox: (cmdline) => cmdline.includes('-contentproc') && /[ \0]tab\0?$/.test(cmdline),
  webkit: (cmdline) => cmdline.includes('WebKitWebProcess'),
}[engine];

// The resident memory of the browser's processes that run pages now (where
// a page's memory grows), from /proc; null where there is none.
async function rendererMemory(browser) {
  const roots = new Set(browser.processIds());
  if (!roots.size) return null;
  const processes = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      const status = await readFile(`/proc/${name}/status`, 'utf8');
      const renderer = runsPages(await readFile(`/proc/${name}/cmdline`, 'utf8'));
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const rss = Number((/VmRSS:\s+(\d+)/.exec(status) || [0, 0])[1]) * 1024;
      processes.set(Number(name), { ppid, rss, renderer });
    } catch { /* gone meanwhile */ }
  }
  let sum = 0;
  for (const [pid, p] of processes) {
    if (!p.renderer) continue;
    for (let at = pid; at; at = processes.has(at) ? processes.get(at).ppid : 0) {
      if (roots.has(at)) { sum += p.rss; break; }
    }
  }
  return sum;
}

// The highest of the renderers' memory while `body` runs, sampled.
async function peakMemoryDuring(browser, body) {
  let peak = 0, running = true;
  const sampler = (async () => {
    while (running) {
      peak = Math.max(peak, (await rendererMemory(browser)) || 0);
      await new Promise((r) => setTimeout(r, 100));
    }
  })();
  try {
    const result = await body();
    // One sample at least, taken once `body` is done.
    peak = Math.max(peak, (await rendererMemory(browser)) || 0);
    return { result, peak };
  } finally {
    running = false;
    await sampler;
  }
}

const mib = (bytes) => (bytes === null || bytes === undefined ? 'not measured' : `${(bytes / 2 ** 20).toFixed(0)} MiB`);
// The figures of a case, printed above its result.
const figure = (line) => console.log(`      ${line}`);

// ---- A pack served with faults: the one line said for each, the app started.

const demoIndex = site ? await readFile(join(site, 'pack/pack-index.txt'), 'utf8') : '';
const firstAdded = demoIndex.split('\n').length;
const withIndexLines = (lines) => Buffer.from(demoIndex + lines.join('\n') + '\n');
// The site's web forms keep the titles in the texts' bundle and the menu's
// images in the menu's: an index that has titles.txt, or menu_title, fetched
// as a file of its own puts the faults below on what the page fetches.
const titlesAlone = (fault) => ({
  '/pack/pack-index.txt': Buffer.from(demoIndex.replace(/^text titles\.txt .*$/m, 'text titles.txt')),
  '/pack/titles.txt': fault });
const menuTitleAlone = (fault) => ({
  '/pack/pack-index.txt': Buffer.from(demoIndex.replace(/^image menu_title (\d+) (\d+) .*$/m,
                                                        'image menu_title $1 $2 images/menu_title.png')),
  '/pack/images/menu_title.png': fault });
// The sound forms, first choice first, and a recitation's first piece in
// one of them (the page chooses the first its engine decodes exactly).
const forms = (/^forms (.+)$/m.exec(demoIndex) || [null, 'ogg'])[1].split(' ');
const firstPiece = (n, form) => `/pack/sounds/${n}-0.${form}`;
const many = (n, line) => Array.from({ length: n }, (_, i) => line(i));
const cap = 1 << 20;
// The lines said of n unusable lines added to the demo index.
const unusableLines = (n) => [
  ...many(Math.min(n, 10), (i) => `content: pack-index.txt: line ${firstAdded + i} is unusable`),
  ...(n > 10 ? [`content: pack-index.txt: ${n - 10} more lines are unusable`] : []),
];
const startSummary = /the content pack has \d+ problem\(s\), listed above/;
const resources = (page) => page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));

// The server of the case being run, for a redirect away from it.
let caseServer = null;
// Measured in WebKitGTK 2.50: it reads a response as fast as the server
// sends, whatever the page reads, and neither the reader's cancel nor an
// abort stops it once the page was busy a moment (nor a worker's read): the
// page's bound cannot hold there, and the engine stops answering.
const endlessInWebKit = { webkit: 'the engine reads an endless response on, whatever the page cancels: no page can bound it' };

const packCases = [
  { name: 'the demo pack', faults: {}, said: [] },
  { name: '20,000 unusable index lines', faults: { '/pack/pack-index.txt': withIndexLines(many(20000, () => 'image Bad 1 1')) },
    said: unusableLines(20000) },
  { name: '100,000 unusable index lines (200 KB)', faults: { '/pack/pack-index.txt': withIndexLines(many(100000, () => 'x')) },
    said: unusableLines(100000) },
  { name: '2,000 text lines', faults: { '/pack/pack-index.txt': withIndexLines(many(2000, (i) => `text notes${i}.txt`)) },
    said: unusableLines(2000),
    after: async (page) => {
      const asked = (await resources(page)).filter((u) => u.includes('notes'));
      check(asked.length === 0, `${asked.length} files of text lines fetched`);
    } },
  { name: 'a text line out of the pack', faults: { '/pack/pack-index.txt': withIndexLines(['text ../index.html']) },
    said: unusableLines(1),
    after: async (page, url) => {
      const asked = (await resources(page)).filter((u) => u === `${url}index.html`);
      check(asked.length === 0, 'index.html fetched as a text of the pack');
    } },
  { name: 'sound files with a percent-encoded way out',
    faults: { '/pack/pack-index.txt': withIndexLines(['sound 1 %2e%2e', 'sound 2 %2E%2E%2Findex.html']) },
    said: unusableLines(2),
    after: async (page, url) => {
      // Hadith 1's recitation is still its own pieces, and the probe is the only other sound fetched.
      await openHadith(page, 1);
      await walkTour(page);
      await tap(page, 'btn_play_all');
      await page.waitForFunction(() => hadithPage.sound.current && hadithPage.sound.current.buffer !== null,
                                 { timeout: 10000 });
      const asked = await resources(page);
      const form = await page.evaluate(() => hadithPage.sound.form);
      const sounds = asked.filter((u) => u.includes('/sounds/')).map((u) => u.replace(/\?v=[0-9a-f]+$/, ''));
      const out = asked.filter((u) => /%2e/i.test(u) || u === `${url}pack/` || u === `${url}index.html`);
      check(sounds.includes(`${url}${firstPiece(1, form).slice(1)}`) && out.length === 0 &&
            sounds.every((u) => u.endsWith(`/pack/sounds/probe.${forms.find((f) => u.endsWith('.' + f))}`) ||
                                new RegExp(`/pack/sounds/1-[0-9]+\\.${form}$`).test(u)),
            `fetched: ${[...sounds, ...out].join(', ')}`);
    } },
  { name: 'a titles.txt without end', faults: titlesAlone(endless('text/plain')),
    skip: endlessInWebKit,
    said: [`content: titles.txt: larger than ${cap} bytes`, startSummary] },
  { name: 'a titles.txt the server fails', faults: titlesAlone(503),
    said: ['content: titles.txt: 503 Service Unavailable', startSummary] },
  // Firefox reports the refused redirect as an error of the page's (its
  // own line, not an exception of the page): that line is the browser's.
  { name: 'a titles.txt redirected to another site', faults: titlesAlone(redirectAway(() => caseServer)),
    said: [/^hadith-reader: content: titles\.txt: cannot be fetched \(.+\)$/, startSummary],
    browserSays: /^Cross-Origin Request Blocked: .*\/pack\/titles\.txt/ },
  { name: 'a 16384x16384 image listed as 720x200', faults: menuTitleAlone(blackPng(16384, 16384)),
    said: ['content: images/menu_title.png: 16384x16384 px; a page is at most 720x10240; not shown'] },
  { name: 'the same, drawn with WebGL', query: '?renderer=webgl',
    faults: menuTitleAlone(blackPng(16384, 16384)),
    said: ['content: images/menu_title.png: 16384x16384 px; a page is at most 720x10240; not shown'] },
  { name: 'an image listed at 16384x16384',
    faults: { '/pack/pack-index.txt': withIndexLines(['image menu_title 16384 16384']) },
    said: ['content: images/menu_title.png: 16384x16384 px; a page is at most 720x10240; not shown', startSummary],
    after: async (page) => {
      check(!(await resources(page)).some((u) => u.includes('menu_title')), 'the image was fetched');
    } },
  { name: 'an image of another size than listed', faults: menuTitleAlone(blackPng(720, 300)),
    said: ['content: images/menu_title.png: 720x300 px where pack-index.txt says 720x200; not shown'] },
  { name: 'an image without end', faults: menuTitleAlone(
      endless('image/png', Buffer.concat([pngSignature, ihdr(720, 200, 8, 6)]))),
    skip: endlessInWebKit,
    said: [`content: images/menu_title.png: longer than an image of its size can be (${200 * (1 + 8 * 720) + cap} bytes); ` +
           'not shown'] },
];

const matches = (expected, line) => (typeof expected === 'string' ? line === `hadith-reader: ${expected}` : expected.test(line));

for (const { name, faults, said, query = '', after, browserSays = null, skip } of packCases) {
  test(`${name}: ${said.length ? 'the lines said, ' : ''}the app started`, async () => {
    const server = await serve(site, new Map(Object.entries(faults)));
    caseServer = server;
    // A browser of its own, whose renderers' memory is this page's alone.
    const browser = await launch(nodeModules);
    const context = await browser.newContext();
    try {
      const { result: { page }, peak } = await peakMemoryDuring(browser, async () => {
        // Without the offline copy, whose fetching of the whole pack would be in the figures.
        const opened = await openPhone(context, server.url + query,
                                       (p) => p.preload(() => { delete Navigator.prototype.serviceWorker; }));
        // Every image the first screen asked for has come or been refused.
        await opened.page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0, { timeout: 20000 });
        return opened;
      });
      // A network failure is said a moment after it.
      const start = Date.now();
      let shown;
      do {
        shown = await page.evaluate(() => ({ ms: hadithPage.firstScreenMs, problems: hadithPage.problems,
                                             screen: hadithPage.shot().screen }));
        if (said.every((s) => shown.problems.some((p) => matches(s, p)))) break;
        await new Promise((r) => setTimeout(r, 100));
      } while (Date.now() - start < 5000);
      const heap = await page.evaluate(() => (performance.memory ? performance.memory.usedJSHeapSize : null));
      figure(`first screen ${shown.ms.toFixed(0)} ms, JavaScript heap ${mib(heap)}, ` +
                   `the renderers' memory at most ${mib(peak)}`);
      check(shown.screen === 'menu', `the app shows ${shown.screen}`);
      const errors = (await page.pageErrors()).filter((e) => !(browserSays && browserSays.test(e)));
      check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      const unmatched = shown.problems.filter((p) => !said.some((s) => matches(s, p)));
      check(unmatched.length === 0, `said besides (${unmatched.length}): ${JSON.stringify(unmatched.slice(0, 5))}`);
      for (const s of said) {
        const n = shown.problems.filter((p) => matches(s, p)).length;
        check(n === 1, `said ${n} times: ${s}; the page said ${JSON.stringify(shown.problems.slice(0, 14))}`);
      }
      if (after) await after(page, server.url);
    } finally {
      await browser.close();
      await server.close();
    }
  }, skip);
}

// ---- The problems box.

// Whether two boxes of the page overlap.
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const boxes = (page) => page.evaluate(() => {
  const r = (id) => {
    const e = document.getElementById(id);
    if (e.hidden) return null;
    const { left, right, top, bottom } = e.getBoundingClientRect();
    return { left, right, top, bottom };
  };
  return { canvas: r('screen'), problems: r('problems') };
});

test('three problems shown: the box covers none of the canvas, the bar\'s controls answer taps, and it hides',
  async ({ browser }) => {
    // Three of the menu's images, each made a file of its own, that are not there.
    const broken = ['btn_intro', 'btn_contact', 'btn_quit'];
    const index = broken.reduce((text, b) =>
      text.replace(new RegExp(`^image ${b} (\\d+) (\\d+) .*$`, 'm'), `image ${b} $1 $2 images/${b}.webp`), demoIndex);
    const server = await serve(site, new Map([['/pack/pack-index.txt', Buffer.from(index)],
                                              ...broken.map((b) => [`/pack/images/${b}.webp`, 404])]));
    const context = await browser.newContext();
    try {
      const { page } = await openPhone(context, server.url);
      await page.waitForFunction((n) => hadithPage.problems.length === n, { timeout: 10000 }, broken.length);
      let shown = await boxes(page);
      check(shown.problems && !overlap(shown.canvas, shown.problems),
            `the box ${JSON.stringify(shown.problems)} covers the canvas ${JSON.stringify(shown.canvas)}`);
      await openHadith(page, 1);
      await walkTour(page);
      // English, Arabic again, Favourite, List, and from hadith 2 Menu: each a real touch on the page.
      await tap(page, 'eng_trans');
      await until(page, (s) => s.elements.some((e) => e.kind === 'arabic_trans' && e.active), 'English shown');
      await tap(page, 'arabic_trans');
      await until(page, (s) => s.elements.some((e) => e.kind === 'eng_trans' && e.active), 'Arabic again');
      await tap(page, 'btn_favourite');
      await until(page, (s) => s.state.fav1 === 1, 'hadith 1 a favourite');
      await tap(page, 'hadith_selection');
      await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith02' && e.active), 'the list');
      await tap(page, 'btn_hadith02');
      await until(page, (s) => s.state.hadith === 2 && s.elements.some((e) => e.kind === 'btn_menu' && e.active),
                  'hadith 2');
      await tap(page, 'btn_menu');
      await until(page, (s) => s.screen === 'menu', 'the menu');
      // Hidden, it gives its room back to the canvas.
      const before = shown.canvas;
      await page.click('#problems button');
      shown = await boxes(page);
      check(shown.problems === null, 'the box is still shown');
      check(shown.canvas.bottom - shown.canvas.top >= before.bottom - before.top,
            `the canvas shrank: ${JSON.stringify(before)} then ${JSON.stringify(shown.canvas)}`);
    } finally {
      await context.close();
      await server.close();
    }
  });

// ---- ?script, opened by a person.

test('a page opened with ?script says it is for tests and offers the app, which then starts', async ({ browser }) => {
  const server = await serve(site);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.emulate(phone);
    await page.goto(`${server.url}?script=tap%20360%20400`);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 20000 });
    const text = await page.evaluate(() => document.getElementById('notice').textContent);
    check(/\?script/.test(text) && /test/.test(text), `the page says: ${text}`);
    await page.click('#notice button');
    await page.waitForFunction(() => !location.search.includes('script') && typeof hadithPage === 'object' &&
                               hadithPage.firstScreenMs !== null, { timeout: 20000 });
  } finally {
    await context.close();
    await server.close();
  }
});

// ---- The offline copy of a file that is not the one listed.

let redirectServer = null;
const offlineCases = [
  { name: 'a sound served without end', fault: endless('audio/ogg'),
    reason: /pack\/sounds\/20-0\.(ogg|flac): larger than the \d+ bytes listed/ },
  { name: 'a sound redirected to another site', fault: redirectAway(() => redirectServer),
    reason: /pack\/sounds\/20-0\.(ogg|flac): redirected to another site/ },
];
for (const { name, fault, reason } of offlineCases) {
  test(`the offline copy of ${name} fails, the reason said in the console and on the page`, async () => {
    // In every form: the copy keeps only the one the page chose.
    const server = await serve(site, new Map(forms.map((form) => [firstPiece(20, form), fault])));
    redirectServer = server;
    const browser = await launch(nodeModules);
    const context = await browser.newContext();
    try {
      const { result: { page }, peak } = await peakMemoryDuring(browser, async () => {
        const opened = await openPhone(context, server.url);
        await opened.page.waitForFunction(() => hadithPage.offline().state === 'failed', { timeout: 60000 });
        return opened;
      });
      const said = (await page.consoleMessages()).filter((m) => m.includes('offline'));
      figure(`the renderers' memory at most ${mib(peak)}`);
      const line = await page.evaluate(() => ({ said: hadithPage.offline().said,
                                                 shown: document.getElementById('offline-line').textContent,
                                                 hidden: document.getElementById('offline').hidden }));
      check(reason.test(line.said) && line.shown === line.said && !line.hidden, `the page says ${JSON.stringify(line)}`);
      check(said.length === 1 && reason.test(said[0]), `the console said ${JSON.stringify(said)}`);
      // What was copied is kept for the next try, but not that file, and no worker serves the copy.
      const kept = await page.evaluate(async (files) => {
        const names = await caches.keys();
        const cache = names.length === 1 ? await caches.open(names[0]) : null;
        const file = cache ? (await Promise.all(files.map((f) => cache.match(f)))).some(Boolean) : null;
        return { names, file, files: cache ? (await cache.keys()).length : 0,
                 serving: navigator.serviceWorker.controller !== null };
      }, forms.map((form) => firstPiece(20, form).slice(1)));
      check(kept.names.length === 1 && kept.file === false && kept.files > 0 &&
            !kept.serving,
            `what was kept: ${JSON.stringify(kept)}`);
    } finally {
      await browser.close();
      await server.close();
    }
  });
}

// ---- The page being left.

test('a fetch cut short by the page being left is no problem, and is made again when it shows again',
  async ({ browser }) => {
    let cut = 0;
    // The image answers after a while, unless the page has gone by then.
    const slow = (request, response) => {
      const timer = setTimeout(async () => {
        response.writeHead(200, { 'Content-Type': 'image/webp' }).end(await readFile(join(site, 'pack/images/hadith40_en.webp')));
      }, 3000);
      response.on('close', () => {
        if (!response.writableEnded) {
          ++cut;
          clearTimeout(timer);
        }
      });
    };
    const server = await serve(site, new Map([['/pack/images/hadith40_en.webp', slow]]));
    const context = await browser.newContext();
    try {
      const { page } = await openPhone(context, server.url);
      await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0, { timeout: 20000 });
      await page.evaluate(() => hadithPage.loadAhead('hadith40_en\n'));
      await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 1, { timeout: 5000 });
      // As the browser tells a page being left, and then one kept and shown again.
      await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true })));
      await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0, { timeout: 5000 });
      // The server hears of the cut a moment later; an answer not cut would end at 3 s.
      for (const start = Date.now(); cut === 0 && Date.now() - start < 2000;) await new Promise((r) => setTimeout(r, 20));
      check(cut === 1, `the fetch went on after the page was left (${cut} cut)`);
      await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true })));
      await page.evaluate(() => hadithPage.loadAhead('hadith40_en\n'));
      await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0, { timeout: 10000 });
      const problems = await page.evaluate(() => hadithPage.problems);
      check(problems.length === 0, `the page said: ${problems.join('; ')}`);
    } finally {
      await context.close();
      await server.close();
    }
  });

await runCases(cases, { site, nodeModules });
