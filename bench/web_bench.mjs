// The browser build's figures, in headless Chromium on this machine, with the
// native build beside it in the same run:
//   node web_bench.mjs SITE NODE_MODULES BINARY CONTENT
// - the app's .wasm and .js compressed as a server sends them (gzip -9);
// - from the navigation to the menu drawn whole over the loopback, and the bytes sent before it;
//   then with the server stopped, once the offline copy is complete (the service worker's cache);
// - the work of each animation frame that drew, over a walk of all 42 hadith by swipes (the right
//   arrow key: a swipe and an opening each), beside the native build's drawn frames over the same
//   walk (bench/web_walk.script, --realtime --frame-log, SDL's software renderer offscreen);
// - the page's main-thread time while the screen is still;
// - memory after the walk: the JavaScript heap, the WebAssembly memory and the page's memory as the
//   browser measures it, beside the native build's peak resident memory over the same walk.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm, mkdir, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serve, launch, phone, tap, until, pageAtRest, firstScreen } from '../tests/web/browser.mjs';

const [site, nodeModules, binary, content] = process.argv.slice(2);
if (!site || !nodeModules || !binary || !content) {
  console.error('usage: node web_bench.mjs SITE NODE_MODULES BINARY CONTENT');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN;
};
const ms = (x) => `${x.toFixed(2)} ms`;
const mib = (x) => `${(x / 1048576).toFixed(1)} MiB`;

// ---- Sizes.
let total = 0;
for (const file of ['hadith-reader.wasm', 'hadith-reader.js']) {
  const bytes = await readFile(join(site, file));
  const sent = gzipSync(bytes, { level: 9 }).length;
  total += sent;
  console.log(`${file}: ${(bytes.length / 1024).toFixed(0)} KiB, ${(sent / 1024).toFixed(0)} KiB compressed`);
}
console.log(`.wasm plus .js compressed: ${(total / 1024).toFixed(0)} KiB (target <= 400 KiB)`);

const browser = await launch(nodeModules);
try {
  // ---- The first screen, each time in a fresh context (nothing cached);
  // then, once the offline copy is complete, with the server stopped: a new
  // page of the same context, started from the copy alone.
  const firsts = [], sent = [], offlineFirsts = [];
  const menuDrawn = async (page, url) => {
    await page.emulate(phone);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
    return firstScreen(page);
  };
  for (let i = 0; i < 5; ++i) {
    const server = await serve(site);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const first = await menuDrawn(page, server.url);
    firsts.push(first.ms);
    sent.push(first.bytes);
    await page.waitForFunction(() => hadithPage.offline().state === 'complete' && navigator.serviceWorker.controller,
                               { timeout: 60000 });
    await page.close();
    await server.close();
    offlineFirsts.push((await menuDrawn(await context.newPage(), server.url)).ms);
    await context.close();
  }
  const median = (v) => quantile(v, 0.5);
  const listed = (v) => v.map((x) => x.toFixed(0)).join(', ');
  console.log(`navigation to the menu drawn: median ${median(firsts).toFixed(0)} ms of ${listed(firsts)} ` +
              `(target <= 1000 ms), ${(quantile(sent, 0.5) / 1024).toFixed(0)} KiB fetched before it`);
  console.log(`offline start (server stopped) to the menu drawn: median ${median(offlineFirsts).toFixed(0)} ms of ` +
              `${listed(offlineFirsts)} (target <= 1000 ms); ratio to the online start ` +
              `${(median(offlineFirsts) / median(firsts)).toFixed(2)}`);

  // ---- The walk in the page, in real time, cross-origin isolated so that
  // the browser measures the page's memory (measureUserAgentSpecificMemory).
  const server = await serve(site, new Map(), {
    'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp',
  });
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument((t) => localStorage.setItem('hadith-reader/data.ini', t), tourDone);
  await page.emulate(phone);
  await page.goto(server.url + '?bench', { waitUntil: 'load' });
  await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
  // The offline copy is made before the walk, not beside it.
  await page.waitForFunction(() => ['complete', 'failed'].includes(hadithPage.offline().state), { timeout: 60000 });
  await tap(page, 'btn_start');
  await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith01' && e.active), 'the list');
  await page.evaluate(() => { hadithPage.ticks.length = 0; });
  await tap(page, 'btn_hadith01');
  await until(page, (s) => pageAtRest(s, 1), 'hadith 1');
  for (let n = 2; n <= 42; ++n) {
    // A key pressed while the page still settles is dropped, as on the desktop: pressed again.
    for (let tries = 0; ; ++tries) {
      await page.keyboard.press('ArrowRight');
      try {
        await until(page, (s) => pageAtRest(s, n), `hadith ${n}`, 1500);
        break;
      } catch (e) {
        if (tries === 5) throw e;
      }
    }
  }
  const ticks = await page.evaluate(() => hadithPage.ticks.splice(0));
  const drawn = ticks.filter((t) => t.drawn).map((t) => t.ms);
  const memory = await page.metrics();
  const wasm = await page.evaluate(() => hadithPage.wasmBytes());
  const whole = await page.evaluate(async () =>
    (self.crossOriginIsolated && performance.measureUserAgentSpecificMemory
      ? (await performance.measureUserAgentSpecificMemory()).bytes : null));
  // Still: the hadith at rest, nothing touched.
  await new Promise((r) => setTimeout(r, 1000));
  const t0 = (await page.metrics()).TaskDuration;
  await new Promise((r) => setTimeout(r, 5000));
  const still = ((await page.metrics()).TaskDuration - t0) / 5;
  await context.close();
  await server.close();

  // ---- The same walk by the native build.
  const dir = await mkdtemp(join(tmpdir(), 'hadith-web-bench-'));
  let nativeDrawn = [], peakKib = 0;
  try {
    await mkdir(join(dir, 'data'));
    await writeFile(join(dir, 'data', 'data.ini'), tourDone);
    const log = join(dir, 'frames.log');
    const child = spawn(binary, ['--content', content, '--data-dir', join(dir, 'data'), '--script',
                                 join(here, 'web_walk.script'), '--realtime', '--frame-log', log], {
      env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_RENDER_DRIVER: 'software', SDL_AUDIODRIVER: 'dummy' },
      stdio: 'ignore',
    });
    const poll = setInterval(async () => {
      try {
        const status = await readFile(`/proc/${child.pid}/status`, 'utf8');
        const m = /VmHWM:\s+(\d+)/.exec(status);
        if (m) peakKib = Math.max(peakKib, Number(m[1]));
      } catch { /* ended */ }
    }, 100);
    await new Promise((resolve, reject) => {
      child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`the native walk ended with ${code}`))));
    });
    clearInterval(poll);
    const [header, ...lines] = (await readFile(log, 'utf8')).trim().split('\n');
    const column = header.replace(/^#\s*/, '').split(/\s+/);
    const at = (name) => column.indexOf(name);
    const step = at('step_ms'), draw = at('draw_ms'), present = at('present_ms');
    nativeDrawn = lines.map((l) => l.split(/\s+/).map(Number))
      .filter((v) => v[present] >= 0 && v[at('frame')] > 0).map((v) => v[step] + v[draw]);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }

  const p99 = quantile(drawn, 0.99), nativeP99 = quantile(nativeDrawn, 0.99);
  console.log(`frame work, drawn frames of the walk: page p50 ${ms(quantile(drawn, 0.5))} p99 ${ms(p99)} ` +
              `(${drawn.length} frames, canvas 1170 x 2079 px); native p50 ${ms(quantile(nativeDrawn, 0.5))} ` +
              `p99 ${ms(nativeP99)} (${nativeDrawn.length} frames, 720 x 1280 px); ` +
              `ratio ${(p99 / nativeP99).toFixed(2)} (target p99 <= 5 ms and <= 2x native)`);
  console.log(`main thread while still: ${(still * 100).toFixed(2)}% of a core (target <= 1%)`);
  console.log(`memory after the walk of 42 hadith: JavaScript heap ${mib(memory.JSHeapUsedSize)} used of ` +
              `${mib(memory.JSHeapTotalSize)}, WebAssembly memory ${mib(wasm)}, the page as the browser ` +
              `measures it ${whole === null ? 'not measured' : mib(whole)}; ` +
              `native peak resident ${mib(peakKib * 1024)} over the same walk`);
} finally {
  await browser.close();
}
