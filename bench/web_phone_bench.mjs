// The browser build as a phone user on a mobile network gets it:
//   node web_phone_bench.mjs SITE REAL_SIZED_SITE NODE_MODULES BENCH_NODE_MODULES
// (REAL_SIZED_SITE may be "-" when it was not made). The site is served by the
// same server `make web-serve` runs (tools/web_serve.sh), behind a slow link on
// the loopback (slow_link.mjs: DevTools' "Slow 4G", 1.44 Mbit/s down and 562.5 ms a
// request, one link shared by the page and its service worker), in headless
// Chromium emulating a phone (390 x 844 at 3x, touch) with its CPU slowed 4x
// (and 6x), each first visit in a fresh profile. Every figure is printed beside
// its target and the figure of the report it answers (`reference`); the
// timed ones are the median of PHONE_RUNS visits (3), with their min and max.
// The marks are the page's own clock: a touch's end (a touchend listener put in
// before the page's scripts), a frame drawn whole (hadithPage.frames, ?bench),
// a sound's start and the first sample an analyser hears from it (Web Audio's
// AudioBufferSourceNode.start, wrapped before the page's scripts).
import { spawn } from 'node:child_process';
import { mkdtemp, rm, readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { phone, shot, tap, swipe, until, pageAtRest, check } from '../tests/web/browser.mjs';
import { quantile, sleep, rendererOf, memoryOf, mib, launchChromium as launch } from './web_proc.mjs';
import { slowLink, slow4g, unthrottled } from './slow_link.mjs';

const [site, realSite, nodeModules, benchModules] = process.argv.slice(2);
if (!site || !realSite || !nodeModules || !benchModules) {
  console.error('usage: node web_phone_bench.mjs SITE REAL_SIZED_SITE|- NODE_MODULES BENCH_NODE_MODULES');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const runs = Number(process.env.PHONE_RUNS || 3);
const cpuRates = [4, 6];
const swipes = 10;
// A visit that makes the offline copy lasts at most this long; a cut visit is
// cut this long after its menu showed (when its copy begins), and the next
// visit is watched this long.
const visitLimitMs = 10 * 60e3, cutAfterMs = 45e3, resumeWatchMs = 60e3;
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
const waitMs = 180e3;

// The report's figures of today and the targets, each written once here.
const reference = {
  menu: { today: '16.5 s (2,267 KiB before it; 63% of it the two fonts)', target: 3.5 },
  list: { today: '4.3 s (42 small requests)', target: 1.5 },
  play1: { today: '2.8 s', target: null },
  play24: { today: '10.6 s', target: 2 },
  blankMedian: { today: '0.42 s', target: null },
  blankWorst: { today: '1.4 s', target: null },
  offline: { today: '727 files, 58.2 MB; never completes (the worker\'s install ended after 5 minutes, 40-43 MB thrown away)' },
  offlineReal: { targetMB: 15 },
  memory: { today: '67-78 MiB -> 287-299 MiB', targetMiB: 120 },
  lighthouse: { today: 'Performance 67-75, SEO 90', performance: 95, seo: 100, 'best-practices': 100, accessibility: null },
  laterMenu: { today: '0.45 s', target: 0.45 },
  laterOpen: { today: '0.12 s', target: 0.12 },
  laterPlay: { today: '0.09 s', target: 0.09 },
  frameP99: { today: '7.7 ms', target: 7.7 },
};

// ---- Marks put into every page before its own scripts run.
function instrument(settings) {
  try { localStorage.setItem('hadith-reader/data.ini', settings); } catch { /* the page says so itself */ }
  const marks = { touchEnds: [], sounds: [] };
  window.benchMarks = marks;
  addEventListener('touchend', () => marks.touchEnds.push(performance.now()), { capture: true });
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const context = this.context;
    const mark = { startedMs: performance.now(), heardMs: null,
                   latencyMs: 1000 * ((context.baseLatency || 0) + (context.outputLatency || 0)) };
    marks.sounds.push(mark);
    // The first sample out of the source above a whisper (-60 dB), looked for every 5 ms.
    const analyser = context.createAnalyser();
    analyser.fftSize = 512;
    this.connect(analyser);
    const data = new Float32Array(analyser.fftSize);
    const look = setInterval(() => {
      analyser.getFloatTimeDomainData(data);
      if (data.some((x) => Math.abs(x) > 1e-3)) {
        mark.heardMs = performance.now();
        stop();
      }
    }, 5);
    const stop = () => {
      clearInterval(look);
      try { this.disconnect(analyser); } catch { /* already */ }
    };
    setTimeout(stop, 30000);
    return start.apply(this, args);
  };
}

// ---- The server of make web-serve, and the browser.
async function freePort() {
  const probe = createServer();
  await new Promise((r) => probe.listen(0, '127.0.0.1', r));
  const { port } = probe.address();
  await new Promise((r) => probe.close(r));
  return port;
}
async function webServe(root) {
  const port = await freePort();
  const child = spawn('sh', [join(here, '..', 'tools', 'web_serve.sh'), root, '127.0.0.1', String(port)],
                      { stdio: ['ignore', 'ignore', 'ignore'] });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; ; ++i) {
    try {
      if ((await fetch(url)).ok) break;
    } catch { /* not up yet */ }
    if (i === 100 || child.exitCode !== null) throw new Error(`tools/web_serve.sh ${root}: not serving ${url}`);
    await sleep(100);
  }
  return { url, close: () => { child.kill(); } };
}
// A browser with a profile of its own: a fresh one, or `profile` again.
async function browserWith(profile) {
  return launch(nodeModules, { args: [`--user-data-dir=${profile}`] });
}
async function phonePage(browser, url, cpu) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(instrument, tourDone);
  await page.emulate(phone);
  if (cpu > 1) await page.emulateCPUThrottling(cpu);
  page.setDefaultTimeout(waitMs);
  await page.goto(`${url}?bench`, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => typeof hadithPage === 'object' && hadithPage.firstScreenMs !== null,
                             { timeout: waitMs, polling: 200 });
  return page;
}

// ---- Marks read back.
const lastTouchEnd = (page) => page.evaluate(() => benchMarks.touchEnds[benchMarks.touchEnds.length - 1]);
// Once `predicate(shot)` holds and the app rests on a screen drawn whole (its
// last frame lacked nothing; a resting app draws no more), the frames drawn
// since `since` (a touch's end): `whole`, the end of the first frame after the
// last that lacked something (the first frame when none did: the screen drawn
// whole from the start), `lacked` whether one did, and `rest`, the end of the last.
async function drawnWhole(page, predicate, what, since) {
  const start = Date.now();
  for (;;) {
    const s = await shot(page);
    if (predicate(s)) {
      const r = await page.evaluate((t) => ({ resting: hadithPage.resting(),
                                              frames: hadithPage.frames.filter((f) => f.ms > t) }), since);
      const last = r.frames.at(-1);
      if (r.resting && last && last.pending === 0) {
        const lacking = r.frames.findLastIndex((f) => f.pending > 0);
        return { whole: r.frames[lacking + 1].ms - since, lacked: lacking >= 0, rest: last.ms - since };
      }
    }
    if (Date.now() - start > waitMs) throw new Error(`${what}: not drawn whole within ${waitMs / 1000} s`);
    await sleep(50);
  }
}
// From a tap's end to the sound it started heard (and to the source's start
// plus the context's output latency).
async function tapToSound(page, what) {
  const before = await page.evaluate(() => benchMarks.sounds.length);
  await tap(page, 'btn_play_all');
  const tapped = await lastTouchEnd(page);
  await page.waitForFunction((n) => benchMarks.sounds.length > n && benchMarks.sounds[n].heardMs !== null,
                             { timeout: waitMs, polling: 50 }, before);
  const mark = await page.evaluate((n) => benchMarks.sounds[n], before);
  check(mark.startedMs >= tapped, `${what}: a sound started before the tap`);
  return { heard: mark.heardMs - tapped, started: mark.startedMs + mark.latencyMs - tapped };
}
// The list from the menu, then hadith n opened, each drawn whole: [list, open] in ms from the tap.
async function openFromList(page, n) {
  await tap(page, 'btn_start');
  const startTap = await lastTouchEnd(page);
  const button = `btn_hadith${String(n).padStart(2, '0')}`;
  const list = await drawnWhole(page, (s) => s.screen === 'reader' && s.state.hadith === 0 &&
    s.elements.filter((e) => /^btn_hadith\d\d$/.test(e.kind) && e.active).length === 42, 'the list', startTap);
  return [list.whole, await openHadith(page, button, n)];
}
async function openHadith(page, button, n) {
  await until(page, (s) => s.elements.some((e) => e.kind === button && e.active), `${button} on the list`, waitMs);
  await tap(page, button);
  const tapped = await lastTouchEnd(page);
  return (await drawnWhole(page, (s) => pageAtRest(s, n), `hadith ${n} opened`, tapped)).whole;
}
async function backToList(page) {
  await page.keyboard.press('Escape');
  await until(page, (s) => s.screen === 'reader' && s.state.hadith === 0 && !s.sound.playing, 'back on the list', waitMs);
}
// Swipes on from hadith `from`: for each, the time from its end until the
// incoming page was drawn whole (0 when no frame after it lacked anything).
async function swipesFrom(page, from) {
  const blanks = [];
  for (let n = from + 1; n <= from + swipes; ++n) {
    await swipe(page, [600, 600], [100, 600]);
    const ended = await lastTouchEnd(page);
    const drawn = await drawnWhole(page, (s) => pageAtRest(s, n), `hadith ${n} after a swipe`, ended);
    blanks.push(drawn.lacked ? drawn.whole : 0);
  }
  return blanks;
}
// What was fetched before the menu was drawn, by kind, in bytes.
const kinds = [['fonts', /\.(ttf|woff2)$/], ['app (.wasm, .js)', /hadith-reader\.(wasm|js)$/],
               ['images', /\.(png|webp)$|\/images\/[^/]+\.bundle$/], ['page scripts', /\.js$/],
               ['text', /\.(txt|layout|bundle)$/], ['page', /(\/|\.html)$/]];
const fetchedBefore = (page) => page.evaluate((kinds) => {
  const ms = hadithPage.firstScreenMs;
  const by = {};
  for (const e of [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]) {
    if (e.responseEnd > ms) continue;
    const path = new URL(e.name).pathname;
    const kind = (kinds.find(([, pattern]) => new RegExp(pattern).test(path)) || ['other'])[0];
    by[kind] = (by[kind] || 0) + e.encodedBodySize;
  }
  return { ms, by };
}, kinds.map(([k, p]) => [k, p.source]));

// ---- One first visit in a fresh profile: every interactive figure, or (`short`) the menu and the list.
async function firstVisit(server, cpu, short) {
  const link = await slowLink(server.url, slow4g);
  const profile = await mkdtemp(join(tmpdir(), 'hadith-phone-'));
  let browser = null;
  try {
    browser = await browserWith(profile);
    const page = await phonePage(browser, link.url, cpu);
    const menu = await fetchedBefore(page);
    await page.waitForFunction(() => hadithPage.resting(), { timeout: waitMs });
    const [list, open] = await openFromList(page, 1);
    if (short) return { menu, list };
    const play1 = await tapToSound(page, 'hadith 1');
    await backToList(page);
    const open24 = await openHadith(page, 'btn_hadith24', 24);
    const play24 = await tapToSound(page, 'hadith 24');
    await backToList(page);
    await openHadith(page, 'btn_hadith01', 1);
    const blanks = await swipesFrom(page, 1);
    return { menu, list, open, open24, play1, play24, blanks, problems: await page.evaluate(() => hadithPage.problems) };
  } finally {
    if (browser) await browser.close();
    await link.close();
    await rm(profile, { recursive: true, force: true });
  }
}

// ---- The offline copy over the slow link: a visit of up to visitLimitMs that
// waits for it; or a visit cut (the browser ended, as a phone ends it)
// cutAfterMs after the copy began, and the next visit in the same profile.
async function copyVisit(link, profile, limitMs) {
  const browser = await browserWith(profile);
  try {
    const page = await phonePage(browser, link.url, 4);
    const began = Date.now();
    let state;
    for (;;) {
      state = await page.evaluate(() => hadithPage.offline());
      if (['complete', 'failed', 'unavailable'].includes(state.state) || Date.now() - began > limitMs) break;
      await sleep(1000);
    }
    const estimate = await page.evaluate(async () => ({
      usage: (await navigator.storage.estimate()).usage, caches: (await caches.keys()).length }));
    return { browser, state, seconds: (Date.now() - began) / 1000, estimate };
  } catch (e) {
    await browser.close();
    throw e;
  }
}
async function oneVisitCopy(server) {
  const link = await slowLink(server.url, slow4g);
  const profile = await mkdtemp(join(tmpdir(), 'hadith-phone-'));
  try {
    const visit = await copyVisit(link, profile, visitLimitMs);
    await visit.browser.close();
    return { ...visit, sent: link.sent() };
  } finally {
    await link.close();
    await rm(profile, { recursive: true, force: true });
  }
}
async function cutAndResume(server) {
  const link = await slowLink(server.url, slow4g);
  const profile = await mkdtemp(join(tmpdir(), 'hadith-phone-'));
  try {
    const cut = await copyVisit(link, profile, cutAfterMs);
    cut.browser.process().kill('SIGKILL');
    await new Promise((r) => cut.browser.process().once('exit', r));
    const whole = new Map(link.log.filter((e) => e.status === 200 && e.endedMs !== null).map((e) => [e.path, e.bytes]));
    const cutSent = link.sent(), seen = link.log.length;
    const next = await copyVisit(link, profile, resumeWatchMs);
    await next.browser.close();
    // What every visit asks for afresh is not the copy's: the page, the
    // worker's script (the browser's check for a new version), the manifest
    // and the page's icon (each served to be asked again, tools/web_serve.py).
    const afresh = /^\/(\?[^/]*)?$|^\/(index\.html|service-worker\.js|manifest\.webmanifest|icons\/[^?]+)(\?|$)/;
    const again = link.log.slice(seen).filter((e) => whole.has(e.path) && !afresh.test(e.path));
    return { cutSent, whole: whole.size, wholeBytes: [...whole.values()].reduce((a, b) => a + b, 0),
             askedAgain: again.length, sentAgain: again.reduce((sum, e) => sum + e.bytes, 0),
             againPaths: again.slice(0, 5).map((e) => `${e.path} ${e.status}`),
             nextSent: link.sent() - cutSent, next: next.state };
  } finally {
    await link.close();
    await rm(profile, { recursive: true, force: true });
  }
}

// ---- A later visit: the offline copy made first (over an unthrottled link,
// since over Slow 4G it is not made in one visit today), then the site opened
// again over Slow 4G at 4x.
async function laterVisit(server, longest) {
  const link = await slowLink(server.url, unthrottled);
  const profile = await mkdtemp(join(tmpdir(), 'hadith-phone-'));
  let browser = null;
  try {
    browser = await browserWith(profile);
    const first = await phonePage(browser, link.url, 1);
    await first.waitForFunction(() => hadithPage.offline().state === 'complete' && navigator.serviceWorker.controller,
                                { timeout: waitMs, polling: 500 });
    await first.close();
    link.set(slow4g);
    const page = await phonePage(browser, link.url, 4);
    const menu = await page.evaluate(() => hadithPage.firstScreenMs);
    await page.emulateCPUThrottling(null);
    const renderer = await rendererOf(page, browser.process().pid);
    await page.emulateCPUThrottling(4);
    await page.waitForFunction(() => hadithPage.resting(), { timeout: waitMs });
    await sleep(2000);
    const before = memoryOf(renderer);
    const [, open] = await openFromList(page, 1);
    const play = await tapToSound(page, 'hadith 1, later');
    await backToList(page);
    await openHadith(page, 'btn_hadith01', 1);
    await page.evaluate(() => { hadithPage.ticks.length = 0; });
    await swipesFrom(page, 1);
    const work = (await page.evaluate(() => hadithPage.ticks.splice(0))).filter((t) => t.drawn).map((t) => t.ms);
    for (const n of longest) {
      await backToList(page);
      await openHadith(page, `btn_hadith${String(n).padStart(2, '0')}`, n);
      await tapToSound(page, `hadith ${n}, later`);
      await sleep(1000);
    }
    await backToList(page);
    await sleep(3000);
    return { menu, open, play, work, before, after: memoryOf(renderer) };
  } finally {
    if (browser) await browser.close();
    await link.close();
    await rm(profile, { recursive: true, force: true });
  }
}

// ---- Lighthouse's mobile audit of the page as make web-serve serves it.
async function audit(server, lighthouse) {
  const browser = await launch(nodeModules);
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(server.url, { port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] });
    const lhr = result.lhr;
    const scores = Object.fromEntries(Object.entries(lhr.categories).map(([k, c]) => [k, Math.round(c.score * 100)]));
    // The audits it marks as failed or to improve, weighted in a score or not.
    const missed = Object.values(lhr.categories).flatMap((c) => c.auditRefs.map((r) => lhr.audits[r.id])
      .filter((a) => ['binary', 'numeric', 'metricSavings'].includes(a.scoreDisplayMode) && a.score !== null &&
                     a.score < 0.9)
      .map((a) => a.id));
    return { scores, lcp: lhr.audits['largest-contentful-paint'].numericValue, missed: [...new Set(missed)],
             runtimeError: lhr.runtimeError && lhr.runtimeError.message };
  } finally {
    await browser.close();
  }
}

// ---- Sizes: the files and bytes of a site's offline copy (its worker's list),
// the sounds in the form Chromium's page chooses (Ogg Vorbis) where the site
// has its sounds in web forms: the worker keeps that form only.
const otherForm = (path) => path.startsWith('pack/sounds/') && path.endsWith('.flac');
async function offlineList(root) {
  const worker = await readFile(join(root, 'service-worker.js'), 'utf8');
  const list = JSON.parse(/const files = (\[[\s\S]*?\]);/.exec(worker)[1]).filter(([path]) => !otherForm(path));
  return { files: list.length, bytes: list.reduce((sum, [, bytes]) => sum + bytes, 0) };
}
// The longest recitations: the largest full recitations of the pack (sound 1
// to 42), by their frames where the index cuts them into pieces, else by
// their files' bytes.
async function longestRecitations(root, count) {
  const index = (await readFile(join(root, 'pack', 'pack-index.txt'), 'utf8')).split('\n').map((l) => l.split(' '));
  const pieces = new Map(index.filter((f) => f[0] === 'pieces').map((f) => [f[1], f.slice(4).reduce((a, b) => a + Number(b), 0)]));
  const sounds = index.filter((f) => f[0] === 'sound' && Number(f[1]) <= 42);
  const sized = [];
  for (const [, id, file] of sounds) {
    sized.push([Number(id), pieces.has(file) ? pieces.get(file) : (await stat(join(root, 'pack', 'sounds', file))).size]);
  }
  return sized.sort((a, b) => b[1] - a[1]).slice(0, count).map(([id]) => id);
}

// ---- Printing.
const s = (x) => `${(x / 1000).toFixed(2)} s`;
const kib = (x) => `${Math.round(x / 1024).toLocaleString('en')} KiB`;
const mb = (x) => `${(x / 1e6).toFixed(1)} MB`;
const median = (v) => quantile(v, 0.5);
const spread = (v, f = s) => (v.length ? `${f(median(v))} (${f(Math.min(...v))} to ${f(Math.max(...v))})`
  : 'not measured');
const met = (ok) => (ok ? 'ok' : 'MISSED');
function row(what, measured, target, ok, today) {
  console.log(`${what}: ${measured}; target ${target}${ok === null ? '' : ' ' + met(ok)}; the report: ${today}`);
}
const timed = (what, key, values) =>
  row(what, spread(values), reference[key].target === null ? 'none' : `<= ${reference[key].target} s`,
      reference[key].target === null ? null : median(values) <= reference[key].target * 1000, reference[key].today);

// ---- The run.
const began = Date.now();
const demo = await webServe(site);
const real = realSite === '-' ? null : await webServe(resolve(realSite));
try {
  const demoList = await offlineList(site);
  const realList = real ? await offlineList(realSite) : null;
  const longest = await longestRecitations(site, 8);
  const rounds = new Map(cpuRates.map((r) => [r, []]));
  // A visit that fails is said and left out of its figures.
  const tried = async (what, visit) => {
    try {
      return await visit();
    } catch (e) {
      console.log(`  (${what} failed: ${e.message.split('\n')[0]})`);
      return null;
    }
  };
  for (let i = 0; i < runs; ++i) {
    for (const cpu of cpuRates) {
      const visit = await tried(`a first visit at ${cpu}x`, () => firstVisit(demo, cpu, cpu !== cpuRates[0]));
      if (visit) rounds.get(cpu).push(visit);
    }
  }
  const [copyDemo, copyReal, resumed] = await Promise.all([
    tried('the demo site\'s copy visit', () => oneVisitCopy(demo)),
    real ? tried('the real-sized site\'s copy visit', () => oneVisitCopy(real)) : null,
    tried('the cut visit and the next', () => cutAndResume(demo))]);
  const laters = [];
  for (let i = 0; i < runs; ++i) {
    const visit = await tried('a later visit', () => laterVisit(demo, longest));
    if (visit) laters.push(visit);
  }
  let audits = [];
  try {
    const { default: lighthouse } = await import(pathToFileURL(join(benchModules, 'lighthouse', 'core', 'index.js')));
    for (let i = 0; i < runs; ++i) audits.push(await audit(demo, lighthouse));
  } catch (e) {
    audits = e;
  }

  console.log(`Slow 4G (${slow4g.bytesPerSecond * 8 / 1e6} Mbit/s down, ${slow4g.latencyMs} ms a request, one link ` +
              `for the page and its worker), phone 390x844 at 3x, touch; median of ${runs} first visits, each in a ` +
              'fresh profile (the tour done), with min and max');
  for (const cpu of cpuRates) {
    const r = rounds.get(cpu);
    const bytes = (k) => median(r.map((x) => x.menu.by[k] || 0));
    const total = median(r.map((x) => Object.values(x.menu.by).reduce((a, b) => a + b, 0)));
    const by = [...kinds.map(([k]) => k), 'other'].filter((k) => bytes(k) > 0).map((k) => `${k} ${kib(bytes(k))}`);
    timed(`navigation to the menu drawn, ${cpu}x CPU`, 'menu', r.map((x) => x.menu.ms));
    if (r.length) console.log(`  fetched before it: ${kib(total)}: ${by.join(', ')}`);
    timed(`tap Start to the whole list drawn, ${cpu}x CPU`, 'list', r.map((x) => x.list));
  }
  const r4 = rounds.get(cpuRates[0]);
  console.log(`tap hadith 1 on the list to its page drawn whole, first visit (information): ${spread(r4.map((x) => x.open))}; ` +
              `hadith 24: ${spread(r4.map((x) => x.open24))}`);
  timed('tap Play to the sound heard, hadith 1', 'play1', r4.map((x) => x.play1.heard));
  timed('tap Play to the sound heard, hadith 24', 'play24', r4.map((x) => x.play24.heard));
  console.log(`  (source started plus output latency: hadith 1 ${spread(r4.map((x) => x.play1.started))}, ` +
              `hadith 24 ${spread(r4.map((x) => x.play24.started))})`);
  const blanks = r4.map((x) => x.blanks);
  timed(`swipe to the next page, blank until drawn whole, median of ${swipes}`, 'blankMedian', blanks.map(median));
  timed(`swipe to the next page, blank until drawn whole, worst of ${swipes}`, 'blankWorst', blanks.map((b) => Math.max(...b)));
  console.log(`  (each visit's, in order: ${blanks.map((b) => b.map((x) => (x / 1000).toFixed(2)).join(' ')).join('; ')})`);
  const problems = [...new Set(r4.flatMap((x) => x.problems))];
  if (problems.length) console.log(`  the page said: ${problems.join('; ')}`);

  const copyLine = (c, list) => `${list.files} files, ${mb(list.bytes)}; ` +
    (c.state.state === 'complete' ? `complete within the visit, ${c.seconds.toFixed(0)} s after the menu`
      : `not complete: ${c.state.state} ${c.seconds.toFixed(0)} s after the menu, at ${mb(c.state.done)} of ` +
        `${mb(c.state.total)} told`) +
    `; ${mb(c.sent)} sent over the link in the visit; the browser then holds ${mb(c.estimate.usage)} in ` +
    `${c.estimate.caches} cache${c.estimate.caches === 1 ? '' : 's'}`;
  const copyDone = (c) => c !== null && c.state.state === 'complete';
  row(`the offline copy, demo edition, one visit of up to ${visitLimitMs / 60e3} min`, copyDemo ? copyLine(copyDemo, demoList) : 'not measured',
      'complete within one visit', copyDone(copyDemo), reference.offline.today);
  if (real) {
    row(`the offline copy, real-sized edition (44.1 kHz, 16-bit), one visit of up to ${visitLimitMs / 60e3} min`,
        copyReal ? copyLine(copyReal, realList) : `${realList.files} files, ${mb(realList.bytes)}; the visit not measured`,
        `<= ${reference.offlineReal.targetMB} MB, complete within one visit`,
        realList.bytes <= reference.offlineReal.targetMB * 1e6 && copyDone(copyReal), 'not measured');
  } else {
    console.log('the offline copy, real-sized edition: not measured (no real-sized site)');
  }
  row(`a visit cut ${cutAfterMs / 1000} s into the copy (the browser ended), then the next visit watched ` +
      `${resumeWatchMs / 1000} s`, resumed === null ? 'not measured' :
      `${resumed.whole} files (${mb(resumed.wholeBytes)}) had come whole before the cut; the next visit asked ` +
      `for ${resumed.askedAgain} of them again${resumed.askedAgain ? ` (${resumed.againPaths.join(', ')})` : ''} ` +
      `and was sent ${mb(resumed.sentAgain)} of them again (${mb(resumed.nextSent)} in all; its copy ` +
      `${resumed.next.state})`,
      'resumes: nothing that came whole is fetched again', resumed !== null && resumed.askedAgain === 0,
      'every visit starts from nothing');

  const memory = (kind) => `${spread(laters.map((x) => x.before[kind]), mib)} -> ` +
    `${spread(laters.map((x) => x.after[kind]), mib)}`;
  row(`the page's renderer's own memory before and after playing the ${longest.length} longest recitations ` +
      `(${longest.join(', ')}), later visit`, `${memory('private')} (resident, shared pages too: ${memory('resident')})`,
      `<= ${reference.memory.targetMiB} MiB after`,
      median(laters.map((x) => x.after.private)) <= reference.memory.targetMiB * 1048576, reference.memory.today);
  timed('later visit: navigation to the menu drawn', 'laterMenu', laters.map((x) => x.menu));
  timed('later visit: tap hadith 1 on the list to its page drawn whole', 'laterOpen', laters.map((x) => x.open));
  timed('later visit: tap Play to the sound heard', 'laterPlay', laters.map((x) => x.play.heard));
  const p99 = laters.map((x) => quantile(x.work, 0.99));
  row(`frame work p99, drawn frames of ${swipes} swipes at 4x, later visit`,
      spread(p99, (x) => `${x.toFixed(1)} ms`), `<= ${reference.frameP99.target} ms`,
      median(p99) <= reference.frameP99.target, reference.frameP99.today);

  if (audits instanceof Error) {
    console.log(`Lighthouse: not measured (${audits.message})`);
  } else {
    const categories = Object.keys(audits[0].scores);
    const line = categories.map((c) => `${c} ${spread(audits.map((a) => a.scores[c]), String)}`).join(', ');
    const goals = Object.entries(reference.lighthouse).filter(([k, v]) => k !== 'today' && v !== null);
    const ok = goals.every(([k, v]) => median(audits.map((a) => a.scores[k])) >= v);
    row(`Lighthouse (mobile, simulated throttling), median of ${audits.length}`, line,
        goals.map(([k, v]) => `${k} >= ${v}`).join(', '), ok, reference.lighthouse.today);
    console.log(`  largest paint ${spread(audits.map((a) => a.lcp))}; audits failed or to improve: ${audits[0].missed.join(', ')}` +
                (audits[0].runtimeError ? `; it said: ${audits[0].runtimeError}` : ''));
  }
  console.log(`(the section took ${((Date.now() - began) / 60e3).toFixed(1)} min)`);
} finally {
  demo.close();
  if (real) real.close();
}
