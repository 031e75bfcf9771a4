// What the canvas's backing store costs on a phone: the page at the phone's
// pixel ratio (390 x 844 CSS pixels at 3: a canvas of 1170 x 2079) against the
// same page told a ratio that makes it 720 x 1280 (the width of the pack's
// pictures), on the 2D canvas without a GPU and with the software GPU taken
// as a real one (launch({ gpu: true })), CPU slowed 4x:
//   node web_canvas_bench.mjs SITE NODE_MODULES
// For each, ROUNDS (3) rounds taking turns: hadith 1 opened, then 10 swipes,
// each to its next page at rest; the work of the page's drawn frames
// (hadithPage.ticks, p50 and p99), the processor time of every process of the
// browser over the swipes, and the memory of the page's renderer and of the
// GPU process after them (their own pages, /proc/PID/smaps_rollup).
import { mkdtemp, rm } from 'node:fs/promises';
import { readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, phone, tap, swipe, until, pageAtRest } from '../tests/web/browser.mjs';
// Chromium's own browser and pages: the bench reads its processes and slows its CPU.
import { quantile, sleep, rendererOf, rendererPids, memoryOf, threadsNs, mib, launchChromium as launch } from './web_proc.mjs';

const [site, nodeModules] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node web_canvas_bench.mjs SITE NODE_MODULES');
  process.exit(2);
}
const rounds = Number(process.env.ROUNDS || 3);
const swipes = 10;
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
const sizes = [{ name: '1170x2079 (the phone\'s ratio, 3)', ratio: null },
               { name: '720x1280 (the pictures\' width)', ratio: 720 / 390 }];
const drawers = [{ name: '2D canvas, no GPU', gpu: false }, { name: 'software GPU', gpu: true }];

// Every process under the browser's (its renderers, the GPU process, ...), and the GPU process.
function processes(root) {
  const all = [], queue = [root];
  const children = new Map();
  for (const entry of readdirSync('/proc').filter((e) => /^\d+$/.test(e)).map(Number)) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(entry);
    } catch { /* gone */ }
  }
  while (queue.length) {
    const pid = queue.shift();
    all.push(pid);
    queue.push(...(children.get(pid) || []));
  }
  const gpu = all.find((pid) => {
    try { return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=gpu-process'); } catch { return false; }
  });
  return { all, gpu };
}
// The page's renderer: the one that runs its busy work (tried a few times, as
// a loaded machine may not give it the time), else the largest renderer.
async function pageRenderer(page, root) {
  for (let i = 0; i < 5; ++i) {
    try {
      return await rendererOf(page, root);
    } catch { /* again */ }
  }
  const pids = rendererPids(root);
  return pids.sort((a, b) => memoryOf(b).private - memoryOf(a).private)[0];
}

async function round(server, size, drawer) {
  const profile = await mkdtemp(join(tmpdir(), 'hadith-canvas-'));
  const browser = await launch(nodeModules, { gpu: drawer.gpu, args: [`--user-data-dir=${profile}`] });
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((settings, ratio) => {
      localStorage.setItem('hadith-reader/data.ini', settings);
      if (ratio) Object.defineProperty(window, 'devicePixelRatio', { get: () => ratio });
    }, tourDone, size.ratio);
    await page.emulate(phone);
    await page.goto(`${server.url}?bench`, { waitUntil: 'load' });
    await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 30000 });
    const canvas = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    const renderer = await pageRenderer(page, browser.process().pid);
    await page.emulateCPUThrottling(4);
    await tap(page, 'btn_start');
    await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith01' && e.active), 'the list', 20000);
    await tap(page, 'btn_hadith01');
    await until(page, (s) => pageAtRest(s, 1), 'hadith 1', 20000);
    await page.waitForFunction(() => hadithPage.resting(), { timeout: 20000 });
    await sleep(1000);
    const { all, gpu } = processes(browser.process().pid);
    await page.evaluate(() => { hadithPage.ticks.length = 0; });
    const cpuBefore = threadsNs(all);
    for (let n = 1; n <= swipes; ++n) {
      await swipe(page, [600, 600], [100, 600]);
      await until(page, (s) => pageAtRest(s, n + 1), `hadith ${n + 1}`, 20000);
      await page.waitForFunction(() => hadithPage.resting(), { timeout: 20000 });
    }
    const cpuMs = (threadsNs(processes(browser.process().pid).all) - cpuBefore) / 1e6;
    const work = (await page.evaluate(() => hadithPage.ticks.splice(0))).filter((t) => t.drawn).map((t) => t.ms);
    await sleep(1000);
    return { canvas, work, cpuMs, renderer: memoryOf(renderer).private, gpu: gpu ? memoryOf(gpu).private : 0 };
  } finally {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
  }
}

const server = await serve(site);
try {
  const results = new Map();
  for (let r = 0; r < rounds; ++r) {
    // Taking turns: the order of the four changes from round to round.
    const order = [];
    for (const drawer of drawers) for (const size of sizes) order.push([size, drawer]);
    if (r % 2) order.reverse();
    for (const [size, drawer] of order) {
      const key = `${drawer.name}, ${size.name}`;
      if (!results.has(key)) results.set(key, []);
      results.get(key).push(await round(server, size, drawer));
    }
  }
  const median = (xs) => quantile(xs, 0.5);
  for (const [key, runs] of results) {
    const p50 = runs.map((x) => quantile(x.work, 0.5)), p99 = runs.map((x) => quantile(x.work, 0.99));
    console.log(`${key}: canvas ${runs[0].canvas.join('x')}; frame work p50 ${median(p50).toFixed(2)} ms, ` +
                `p99 ${median(p99).toFixed(2)} ms (${Math.min(...p99).toFixed(2)} to ${Math.max(...p99).toFixed(2)}); ` +
                `the browser's CPU over ${swipes} swipes ${median(runs.map((x) => x.cpuMs)).toFixed(0)} ms; ` +
                `renderer ${mib(median(runs.map((x) => x.renderer)))}, GPU process ${mib(median(runs.map((x) => x.gpu)))}`);
  }
} finally {
  await server.close();
}
