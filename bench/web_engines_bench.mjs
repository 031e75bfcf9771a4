// The browser build in each engine a phone has, beside Chromium in one run:
//   node web_engines_bench.mjs SITE NODE_MODULES
// - the first visit: from the navigation to the menu drawn whole, in a fresh context (nothing cached);
// - the later visit: a new page of the same context once the offline copy is complete, served by it;
// - the frame work: the page's own time in each animation frame that drew (the app's step and its
//   drawing, as the page's ?bench ticks time them), over a walk of hadith 1 to 12 by the right arrow.
// Each engine as the tests drive it (tests/web/driver/): Chromium and Firefox headless, WebKitGTK's
// MiniBrowser on a private Xvfb (and again without its accelerated compositing); a phone's viewport,
// 390 x 844 CSS pixels at a pixel ratio of 3.
import { serve, phone, tap, until, pageAtRest, firstScreenShown } from '../tests/web/browser.mjs';
import { engines, launchEngine } from '../tests/web/driver/index.mjs';

const [site, nodeModules] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node web_engines_bench.mjs SITE NODE_MODULES');
  process.exit(2);
}
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
const visits = 5;
const lastHadith = 12;
// Each engine's menu drawn within this of Chromium's time, first visit and later visit.
const targetRatio = 1.2;
const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN;
};
const median = (v) => quantile(v, 0.5);
const listed = (v) => v.map((x) => x.toFixed(0)).join(', ');

// A page of the context, the tour stored as done first unless `stored`: a
// later visit's has it from the first, and is served by the offline copy,
// which in WebKit runs no script of the test's before the page's own.
async function open(context, url, stored = false) {
  const page = await context.newPage();
  if (!stored) {
    await page.preload((t) => {
      if (location.protocol === 'http:') localStorage.setItem('hadith-reader/data.ini', t);
    }, tourDone);
  }
  await page.emulate(phone);
  await page.goto(url);
  await firstScreenShown(page);
  return page;
}
const firstScreenMs = (page) => page.evaluate(() => hadithPage.firstScreenMs);

// One visit: the first, in a fresh context, then the later one once the
// offline copy is complete; with `walk`, the frame work of a walk on the later page.
async function visit(browser, walk) {
  const server = await serve(site);
  const context = await browser.newContext();
  try {
    const page = await open(context, `${server.url}?bench`);
    const first = await firstScreenMs(page);
    await page.waitForFunction(() => ['complete', 'failed'].includes(hadithPage.offline().state) &&
                                     (hadithPage.offline().state === 'failed' || navigator.serviceWorker.controller !== null),
                               { timeout: 90000 })
      .catch(async (e) => {
        throw new Error(`the offline copy: ${JSON.stringify(await page.evaluate(() => hadithPage.offline()))} (${e.message.split('\n')[0]})`);
      });
    const copy = await page.evaluate(() => hadithPage.offline().state);
    if (copy !== 'complete') throw new Error(`the offline copy ${copy}`);
    const again = await open(context, `${server.url}?bench`, true);
    const later = await firstScreenMs(again);
    if (!walk) return { first, later };
    await page.close();
    await tap(again, 'btn_start');
    await until(again, (s) => s.elements.some((e) => e.kind === 'btn_hadith01' && e.active), 'the list');
    await again.evaluate(() => { hadithPage.ticks.length = 0; });
    await tap(again, 'btn_hadith01');
    await until(again, (s) => pageAtRest(s, 1), 'hadith 1');
    for (let n = 2; n <= lastHadith; ++n) {
      // A key pressed while the page still settles is dropped, as on the desktop: pressed again.
      for (let tries = 0; ; ++tries) {
        await again.keyboard.press('ArrowRight');
        try {
          await until(again, (s) => pageAtRest(s, n), `hadith ${n}`, 1500);
          break;
        } catch (e) {
          if (tries === 5) throw e;
        }
      }
    }
    const drawn = (await again.evaluate(() => hadithPage.ticks.splice(0))).filter((t) => t.drawn).map((t) => t.ms);
    return { first, later, drawn };
  } finally {
    await context.close();
    await server.close();
  }
}

// The engines side by side: every browser open at once, each visit taken in
// every engine in turn, so that the machine's drift lands on all of them.
let failed = false;
const results = new Map();
const browsers = new Map();
// Each engine as the tests run it, and WebKitGTK once more without its
// accelerated compositing, as Chromium here draws without a GPU.
const lanes = [...engines.map((engine) => [engine, engine, {}]),
               ['webkit-uncomposited', 'webkit', { compositing: false }]];
const wanted = process.env.BENCH_ENGINES ? process.env.BENCH_ENGINES.split(',') : lanes.map(([name]) => name);
for (const [engine, kind, options] of lanes.filter(([name]) => wanted.includes(name))) {
  try {
    browsers.set(engine, await launchEngine(kind, nodeModules, options));
    results.set(engine, { first: [], later: [], drawn: [] });
  } catch (e) {
    failed = true;
    console.log(`${engine}: not measured: ${e.message}`);
  }
}
try {
  for (let i = 0; i < visits; ++i) {
    for (const [engine, browser] of browsers) {
      if (!results.has(engine)) continue;
      try {
        const v = await visit(browser, i === 0);
        const r = results.get(engine);
        r.first.push(v.first);
        r.later.push(v.later);
        if (v.drawn) r.drawn = v.drawn;
      } catch (e) {
        failed = true;
        results.delete(engine);
        console.log(`${engine}: not measured: visit ${i + 1}: ${e.message}`);
      }
    }
  }
} finally {
  for (const browser of browsers.values()) await browser.close();
}
const reference = results.get('chromium');
const chromium = reference || { first: [], later: [], drawn: [] };
for (const [engine, r] of results) {
  const ratioOf = (mine, theirs) => (reference ? (median(mine) / median(theirs)).toFixed(2) : '-');
  const met = (mine, theirs) => (engine === 'chromium' || !reference ? '' :
    median(mine) <= targetRatio * median(theirs) ? ' ok' : ' MISSED');
  console.log(`${engine}: menu drawn, first visit median ${median(r.first).toFixed(0)} ms of ${listed(r.first)}, ` +
              `${ratioOf(r.first, chromium.first)}x Chromium's${met(r.first, chromium.first)}; ` +
              `later visit median ${median(r.later).toFixed(0)} ms of ${listed(r.later)}, ` +
              `${ratioOf(r.later, chromium.later)}x${met(r.later, chromium.later)} ` +
              `(target <= ${targetRatio}x Chromium's)`);
  console.log(`${engine}: frame work over hadith 1 to ${lastHadith}: p50 ${quantile(r.drawn, 0.5).toFixed(2)} ms ` +
              `p99 ${quantile(r.drawn, 0.99).toFixed(2)} ms (${r.drawn.length} frames drawn); p99 ` +
              `${reference ? (quantile(r.drawn, 0.99) / quantile(chromium.drawn, 0.99)).toFixed(2) : '-'}x Chromium's (information)`);
}
process.exit(failed ? 1 : 0);
