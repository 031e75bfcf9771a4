// The semantic layer's cost in the browser build: a phone page (?bench)
// walked through every screen by touches, in real time; after each tick
// whose steps changed something the app works the tree out again, tells it
// and the page puts it into its elements (the whole of that, timed in the
// app: `hadithPage.semanticsTimes()`), beside each animation frame's own
// steps (`hadithPage.ticks`); then two seconds at rest, where neither runs.
// What the browser does after the tick for the layer's elements (its style
// recalculation and layout, in its rendering of the frame) is measured over
// the walk by the DevTools protocol's performance metrics, each
// recalculation and layout in one more round, traced (not timed), and the
// page's taking out of the elements that went, after the frame, by its own
// marks (`hadithPage.semanticsRemovals`, where the page keeps them). The
// page's part of the layer, each tree told put into its elements, is timed
// by its marks too (`hadithPage.semanticsShown`), and those trees are
// replayed into a layer of their own, apart and back to back, so that the
// work itself shows beside its cost in the walk. In Chromium alone (its
// DevTools protocol).
//
// With --before SITE an older build's site is walked too, in the same
// browser, round by round in turn with this one (the order swapped each
// round), so that before and after are measured side by side in one run.
//
//   node bench/web_semantics_bench.mjs SITE NODE_MODULES [ROUNDS] [--before SITE]
import { readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, openPhone, serve, settledOn, swipe, tap, until, walkTour } from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
const beforeAt = args.indexOf('--before');
const beforeSite = beforeAt >= 0 ? args.splice(beforeAt, 2)[1] : null;
const [site, nodeModules, roundsArg] = args;
if (!site || !nodeModules || (beforeAt >= 0 && !beforeSite)) {
  console.error('usage: node bench/web_semantics_bench.mjs SITE NODE_MODULES [ROUNDS] [--before SITE]');
  process.exit(2);
}
const rounds = Number(roundsArg) || 4;
const targetMs = 0.3;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const percentile = (v, p) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : 0;
};
const spread = (v) => `p50 ${percentile(v, 0.5).toFixed(3)}, p90 ${percentile(v, 0.9).toFixed(3)}, ` +
  `p99 ${percentile(v, 0.99).toFixed(3)} ms`;
const line = (figure, value, target, met) =>
  console.log(`  ${figure.padEnd(46)} ${value.padEnd(44)} ${target ? `target ${target.padEnd(10)} ${met ? 'ok' : 'MISSED'}` : ''}`);

// The durations (ms) of the page's style recalculations and layouts, on its
// main thread, in a trace of `round()`.
async function traced(page, round) {
  const path = join(tmpdir(), `web-semantics-bench-${process.pid}.json`);
  // Chromium's page under the driver's (puppeteer's), whose tracing this is.
  const { tracing } = page.page;
  await tracing.start({ path, categories: ['devtools.timeline'] });
  await round();
  await tracing.stop();
  const { traceEvents } = JSON.parse(await readFile(path, 'utf8'));
  await rm(path, { force: true });
  // The renderer's main thread: the one that ran the animation frames.
  const frame = traceEvents.find((e) => e.name === 'FireAnimationFrame');
  const on = (name) => traceEvents.filter((e) => e.ph === 'X' && e.name === name && frame && e.pid === frame.pid &&
                                                 e.tid === frame.tid).map((e) => e.dur / 1000);
  return { style: on('UpdateLayoutTree'), layout: on('Layout') };
}

// The browser's own work for the page, in seconds, from the DevTools protocol.
const metricNames = ['RecalcStyleDuration', 'RecalcStyleCount', 'LayoutDuration', 'LayoutCount'];
async function metrics(session) {
  const { metrics: all } = await session.send('Performance.getMetrics');
  return Object.fromEntries(all.filter((m) => metricNames.includes(m.name)).map((m) => [m.name, m.value]));
}

// The trees a page was told over the walk, replayed in the same page into a
// layer of its own (the page's styles for it, the app at rest): each
// `gapMs` apart, or back to back, after two passes back to back that make
// its elements and warm its code. How long the page took to put each into
// the elements (ms): beside the same work in the walk, what the app's own
// frames between two trees cost the layer (its code and data gone cold).
async function replayed(page, trees, gapMs) {
  await page.evaluate(() => {
    const root = document.createElement('main'), live = document.createElement('div');
    root.id = 'semantics-replay';
    const style = document.createElement('style');
    style.textContent = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
      .filter((rule) => rule.selectorText && rule.selectorText.startsWith('#semantics'))
      .map((rule) => rule.cssText.replaceAll('#semantics', '#semantics-replay')).join('\n');
    const box = document.getElementById('semantics').getBoundingClientRect();
    root.style.cssText = `left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px`;
    root.append(live);
    document.body.append(style, root);
    const layer = createSemantics({ root, live, logicalWidth: 720, logicalHeight: 1280, activate: () => {} });
    window.replayed = { root, style, layer };
  });
  // In the page, a few trees an evaluation, each after its timer there.
  const times = [];
  for (let pass = 0; pass < 3; ++pass) {
    for (let at = 0; at < trees.length; at += 20) {
      const some = await page.evaluate(async (jsons, gap) => {
        const out = [];
        for (const json of jsons) {
          if (gap) await new Promise((r) => setTimeout(r, gap));
          const start = performance.now();
          window.replayed.layer.show(json);
          out.push(performance.now() - start);
        }
        return out;
      }, trees.slice(at, at + 20), pass === 2 ? gapMs : 0);
      if (pass === 2) times.push(...some);
    }
  }
  await page.evaluate(() => {
    window.replayed.root.remove();
    window.replayed.style.remove();
  });
  return times;
}

// One round of the walk: the list, hadith 5 (its tour on the first round),
// play, pause, stop, segments, the translation and back, swipes, the list,
// the menu's screens.
async function walk(page, first) {
  const tapOn = async (kind, wait = 400) => {
    await tap(page, kind);
    await sleep(wait);
  };
  await tapOn('btn_start');
  await tapOn('btn_hadith05');
  await settledOn(page, 5);
  if (first) await walkTour(page);
  for (const kind of ['btn_play_all', 'pause', 'btn_play_all', 'stop', 'btn_play_next', 'btn_play_next', 'stop',
                      'eng_trans', 'arabic_trans']) await tapOn(kind);
  await swipe(page, [600, 600], [100, 600]);
  await settledOn(page, 6);
  await swipe(page, [100, 600], [600, 600]);
  await settledOn(page, 5);
  await tapOn('hadith_selection');
  for (const kind of ['btn_menu', 'btn_favourites', 'btn_menu', 'btn_intro', 'btn_menu', 'btn_contact', 'btn_menu']) {
    await tapOn(kind);
  }
}

// Cross-origin isolated, so that the page's clock is fine enough for these figures.
const isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
const browser = await launch(nodeModules);
const builds = [];
let status = 0;
try {
  for (const [name, root] of [['this build', site], ...(beforeSite ? [['before', beforeSite]] : [])]) {
    const server = await serve(root, new Map(), isolated);
    const { page } = await openPhone(browser, server.url + '?bench');
    const session = await page.cdp();
    await session.send('Performance.enable');
    builds.push({ name, server, page, session, steps: [], layer: [], removals: [], shown: [], trees: [], style: 0,
                  styles: 0, layout: 0, layouts: 0 });
  }
  for (let round = 0; round < rounds; ++round) {
    const order = round % 2 ? [...builds].reverse() : builds;
    for (const b of order) {
      await b.page.bringToFront();
      // Whatever the page did before the round (its start, the last round's end) is not counted.
      await b.page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
      await b.page.evaluate(() => {
        hadithPage.ticks.splice(0);
        hadithPage.semanticsTimes();
        if (hadithPage.semanticsRemovals) hadithPage.semanticsRemovals.splice(0);
        if (hadithPage.semanticsShown) hadithPage.semanticsShown.splice(0);
      });
      const m0 = await metrics(b.session);
      await walk(b.page, round === 0);
      await b.page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
      await sleep(100);
      const m1 = await metrics(b.session);
      const { ticks, times, removals, shown } = await b.page.evaluate(() => ({
        ticks: hadithPage.ticks.splice(0), times: hadithPage.semanticsTimes(),
        removals: hadithPage.semanticsRemovals ? hadithPage.semanticsRemovals.splice(0) : [],
        shown: hadithPage.semanticsShown ? hadithPage.semanticsShown.splice(0) : [] }));
      b.steps.push(...ticks.map((t) => t.ms));
      b.layer.push(...times);
      b.removals.push(...removals);
      b.shown.push(...shown.map((t) => t.ms));
      b.trees.push(...shown.map((t) => t.json));
      b.style += 1000 * (m1.RecalcStyleDuration - m0.RecalcStyleDuration);
      b.styles += m1.RecalcStyleCount - m0.RecalcStyleCount;
      b.layout += 1000 * (m1.LayoutDuration - m0.LayoutDuration);
      b.layouts += m1.LayoutCount - m0.LayoutCount;
    }
  }
  // One more round each, traced.
  for (const b of builds) {
    await b.page.bringToFront();
    await b.page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
    b.traced = await traced(b.page, () => walk(b.page, false));
  }
  // The trees told, replayed, where the page keeps them.
  for (const b of builds) {
    if (!b.trees.length) continue;
    await b.page.bringToFront();
    await b.page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
    b.replayedApart = await replayed(b.page, b.trees, 300);
    b.replayedHot = await replayed(b.page, b.trees, 0);
  }
  // At rest: nothing is asked of the layer, and no tick runs.
  for (const b of builds) {
    await b.page.bringToFront();
    await b.page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
    await b.page.evaluate(() => { hadithPage.ticks.splice(0); hadithPage.semanticsTimes(); });
    await sleep(2000);
    b.rest = await b.page.evaluate(() => ({ ticks: hadithPage.ticks.length, times: hadithPage.semanticsTimes().length }));
    await until(b.page, (s) => s.screen === 'menu', 'the menu at the end');
  }

  console.log(`Semantic layer in the browser (${rounds} rounds of a walk of every screen` +
              `${beforeSite ? ', this build and the one before in turn' : ''}):`);
  for (const b of builds) {
    const p99 = percentile(b.layer, 0.99);
    console.log(` ${b.name}: ${b.layer.length} ticks that changed something, ${b.steps.length} animation frames`);
    line('layer per changed tick', spread(b.layer), `p99 < ${targetMs} ms`, p99 < targetMs);
    line('each frame\'s own steps, the same walk', spread(b.steps));
    if (b.shown.length) {
      line(`  the page's elements, ${b.shown.length} trees told`, spread(b.shown));
      line('  the same trees replayed, 300 ms apart', spread(b.replayedApart));
      line('    back to back', spread(b.replayedHot));
    }
    line('style and layout over the walk (browser)', `${b.style.toFixed(1)} ms in ${b.styles} recalculations, ` +
         `${b.layout.toFixed(1)} ms in ${b.layouts} layouts`);
    line('  the same per changed tick', `${(b.style / b.layer.length).toFixed(3)} + ` +
         `${(b.layout / b.layer.length).toFixed(3)} ms`);
    const sum = (v) => v.reduce((t, ms) => t + ms, 0);
    line('a traced round: each style recalculation', `${b.traced.style.length}, ${sum(b.traced.style).toFixed(1)} ms: ` +
         spread(b.traced.style));
    line('  each layout', `${b.traced.layout.length}, ${sum(b.traced.layout).toFixed(1)} ms: ${spread(b.traced.layout)}`);
    if (b.removals.length) line('elements that went, taken out after the frame', spread(b.removals));
    line('at rest, 2 s: ticks, layer updates', `${b.rest.ticks}, ${b.rest.times}`, '0, 0',
         b.rest.ticks === 0 && b.rest.times === 0);
    if (b.rest.ticks !== 0 || b.rest.times !== 0) status = 1;
  }
  if (builds.length === 2) {
    const [now, before] = builds;
    const ratio = (f) => (f(before) > 0 ? (f(now) / f(before)).toFixed(2) : '-');
    line('this build / before: layer p99, p90', `${ratio((b) => percentile(b.layer, 0.99))}, ` +
         `${ratio((b) => percentile(b.layer, 0.9))}`);
    line('this build / before: style + layout', `${ratio((b) => b.style + b.layout)}; traced ` +
         ratio((b) => [...b.traced.style, ...b.traced.layout].reduce((t, ms) => t + ms, 0)));
  }
} catch (e) {
  console.log(`  not measured: ${e.message}`);
  status = 1;
} finally {
  await browser.close();
  for (const b of builds) await b.server.close();
}
process.exit(status);
