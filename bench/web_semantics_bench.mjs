// The semantic layer's cost in the browser build: a phone page (?bench)
// walked through every screen by touches, in real time; after each tick
// whose steps changed something the app works the tree out again, tells it
// and the page puts it into its elements (the whole of that, timed in the
// app: `hadithPage.semanticsTimes()`), beside each animation frame's own
// steps (`hadithPage.ticks`); then two seconds at rest, where neither runs.
//
//   node bench/web_semantics_bench.mjs SITE NODE_MODULES [ROUNDS]
import { launch, openPhone, serve, settledOn, swipe, tap, until, walkTour } from '../tests/web/browser.mjs';

const [site, nodeModules, roundsArg] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node bench/web_semantics_bench.mjs SITE NODE_MODULES [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsArg) || 4;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const percentile = (v, p) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : 0;
};
const line = (figure, value, target, met) =>
  console.log(`  ${figure.padEnd(46)} ${value.padEnd(30)} ${target ? `target ${target.padEnd(26)} ${met ? 'ok' : 'MISSED'}` : ''}`);

// Cross-origin isolated, so that the page's clock is fine enough for these figures.
const server = await serve(site, new Map(), { 'Cross-Origin-Opener-Policy': 'same-origin',
                                               'Cross-Origin-Embedder-Policy': 'require-corp' });
const browser = await launch(nodeModules);
let status = 0;
try {
  const { page } = await openPhone(browser, server.url + '?bench');
  const steps = [];
  const layer = [];
  const take = async () => {
    const { ticks, times } = await page.evaluate(() => ({ ticks: hadithPage.ticks.splice(0), times: hadithPage.semanticsTimes() }));
    steps.push(...ticks.map((t) => t.ms));
    layer.push(...times);
  };
  const tapOn = async (kind, wait = 400) => {
    await tap(page, kind);
    await sleep(wait);
  };
  for (let round = 0; round < rounds; ++round) {
    await tapOn('btn_start');
    await tapOn('btn_hadith05');
    await settledOn(page, 5);
    if (round === 0) await walkTour(page);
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
    await take();
  }
  // At rest: nothing is asked of the layer, and no tick runs.
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
  await take();
  await sleep(2000);
  const rest = await page.evaluate(() => ({ ticks: hadithPage.ticks.length, times: hadithPage.semanticsTimes().length }));
  await until(page, (s) => s.screen === 'menu', 'the menu at the end');

  const p99 = percentile(layer, 0.99), p90 = percentile(layer, 0.9), p50 = percentile(layer, 0.5);
  console.log(`Semantic layer in the browser (${rounds} rounds of a walk of every screen, ${layer.length} ticks that ` +
              `changed something, ${steps.length} animation frames):`);
  line('layer per changed tick, p99', `${p99.toFixed(3)} ms (p90 ${p90.toFixed(3)}, p50 ${p50.toFixed(3)})`,
       '< 0.3 ms', p99 < 0.3);
  line('each frame\'s own steps, the same walk', `p99 ${percentile(steps, 0.99).toFixed(3)} ms, ` +
       `p90 ${percentile(steps, 0.9).toFixed(3)}, p50 ${percentile(steps, 0.5).toFixed(3)}`);
  line('at rest, 2 s: ticks, layer updates', `${rest.ticks}, ${rest.times}`, '0, 0', rest.ticks === 0 && rest.times === 0);
} catch (e) {
  console.log(`  not measured: ${e.message}`);
  status = 1;
} finally {
  await browser.close();
  await server.close();
}
process.exit(status);
