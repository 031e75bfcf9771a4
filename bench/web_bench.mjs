// The browser build's figures, in headless Chromium on this machine, with the
// native build beside it in the same run:
//   node web_bench.mjs SITE NODE_MODULES BINARY CONTENT
// - the app's .wasm and .js compressed as a server sends them (gzip -9);
// - from the navigation to the menu drawn whole over the loopback, and the bytes sent before it;
// - the work of each animation frame that drew, over a walk of all 42 hadith by swipes (the right
//   arrow key: a swipe and an opening each), beside the native build's drawn frames over the same
//   walk (bench/web_walk.script, --realtime --frame-log, SDL's software renderer offscreen);
// - the page's main-thread time while the screen is still;
// - at rest on the menu, the favourites, the intro, the list, a page, its English, while its
//   recitation plays and while a segment loops (loop on, as the desktop's still screens are
//   measured): the CPU of the page's renderer process (every thread's time on a processor, from
//   /proc) and the animation frames the page ran, over 5 s each;
// - memory after the walk: the JavaScript heap, the WebAssembly memory and the page's memory as the
//   browser measures it, beside the native build's peak resident memory over the same walk.
// The first screen is also taken with the server stopped, once the offline copy is complete (the
// service worker's cache). Each page figure is taken for both of the page's renderers (?renderer=2d
// and ?renderer=webgl) in turn, side by side, with the CPU time of all the browser's processes over each walk (the
// rasterising and compositing on its other threads included); the walks run twice: in the browser
// as the tests launch it (no GPU: the 2D canvas drawn by the CPU, WebGL on the software GPU), and
// with the software GPU taken as a real one for everything, as a phone draws.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm, mkdir, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serve, phone, tap, until, pageAtRest, firstScreen } from '../tests/web/browser.mjs';
import { quantile, ms, sleep, rendererOf, threadTimes, busiest, mib, launchChromium as launch } from './web_proc.mjs';

const [site, nodeModules, binary, content] = process.argv.slice(2);
if (!site || !nodeModules || !binary || !content) {
  console.error('usage: node web_bench.mjs SITE NODE_MODULES BINARY CONTENT');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';

// ---- Sizes.
let total = 0;
for (const file of ['hadith-reader.wasm', 'hadith-reader.js']) {
  const bytes = await readFile(join(site, file));
  const sent = gzipSync(bytes, { level: 9 }).length;
  total += sent;
  console.log(`${file}: ${(bytes.length / 1024).toFixed(0)} KiB, ${(sent / 1024).toFixed(0)} KiB compressed`);
}
console.log(`.wasm plus .js compressed: ${(total / 1024).toFixed(0)} KiB (target <= 400 KiB)`);

const renderers = ['2d', 'webgl'];
const ratio = (x, y) => (x / y).toFixed(2);

// The CPU time of the browser's processes, in seconds: the browser's own and
// every process under it (renderer, GPU, utility), from /proc.
async function browserCpu(browser) {
  const root = browser.process().pid;
  const parent = new Map(), ticks = new Map();
  for (const pid of await readdir('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));
    } catch { /* ended */ }
  }
  let sum = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p)) {
      if (p === root) {
        sum += t;
        break;
      }
    }
  }
  return sum / 100;
}

// The walk from hadith 1 to 42 in a page drawing with `renderer`, in real time, cross-origin
// isolated so that the browser measures the page's memory (measureUserAgentSpecificMemory).
async function walk(browser, renderer) {
  const server = await serve(site, new Map(), {
    'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp',
  });
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument((t) => localStorage.setItem('hadith-reader/data.ini', t), tourDone);
    await page.emulate(phone);
    await page.goto(`${server.url}?bench&renderer=${renderer}`, { waitUntil: 'load' });
    await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
    const drawer = await page.evaluate(() => hadithPage.renderer);
    if (drawer !== renderer) throw new Error(`?renderer=${renderer} drew with ${drawer}`);
    // The offline copy is made before the walk, not beside it.
    await page.waitForFunction(() => ['complete', 'failed'].includes(hadithPage.offline().state), { timeout: 60000 });
    await tap(page, 'btn_start');
    await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith01' && e.active), 'the list');
    await page.evaluate(() => { hadithPage.ticks.length = 0; });
    const cpu0 = await browserCpu(browser);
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
    const cpu = (await browserCpu(browser)) - cpu0;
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
    return { drawn, cpu, memory, wasm, whole, still };
  } finally {
    await context.close();
    await server.close();
  }
}

const walks = new Map();
let shipped;
let browser = await launch(nodeModules);
try {
  // What the page draws with when no renderer is asked for: its figures are set beside the native build's.
  {
    const server = await serve(site);
    const page = await browser.newPage();
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
    shipped = await page.evaluate(() => hadithPage.renderer);
    await page.close();
    await server.close();
  }

  // ---- The first screen, each time in a fresh context (nothing cached), the renderers in turn; for
  // the default one, once the offline copy is complete, again with the server stopped: a new page of
  // the same context, started from the copy alone.
  const firsts = new Map(renderers.map((r) => [r, []])), sent = [], offlineFirsts = [];
  const menuDrawn = async (page, url) => {
    await page.emulate(phone);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
    return firstScreen(page);
  };
  for (let i = 0; i < 5; ++i) {
    for (const renderer of renderers) {
      const server = await serve(site);
      const context = await browser.createBrowserContext();
      const url = `${server.url}?renderer=${renderer}`;
      const page = await context.newPage();
      const first = await menuDrawn(page, url);
      firsts.get(renderer).push(first.ms);
      sent.push(first.bytes);
      if (renderer === shipped) {
        await page.waitForFunction(() => hadithPage.offline().state === 'complete' && navigator.serviceWorker.controller,
                                   { timeout: 60000 });
        await page.close();
        await server.close();
        offlineFirsts.push((await menuDrawn(await context.newPage(), url)).ms);
      } else {
        await server.close();
      }
      await context.close();
    }
  }
  const median = (v) => quantile(v, 0.5);
  const listed = (v) => v.map((x) => x.toFixed(0)).join(', ');
  for (const renderer of renderers) {
    const times = firsts.get(renderer);
    console.log(`navigation to the menu drawn, ${renderer}: median ${median(times).toFixed(0)} ms ` +
                `of ${listed(times)} (target <= 1000 ms), ` +
                `${(quantile(sent, 0.5) / 1024).toFixed(0)} KiB fetched before it`);
  }
  console.log(`offline start (server stopped) to the menu drawn, ${shipped}: median ${median(offlineFirsts).toFixed(0)} ` +
              `ms of ${listed(offlineFirsts)} (target <= 1000 ms); ratio to the online start ` +
              `${ratio(median(offlineFirsts), median(firsts.get(shipped)))}`);

  // ---- At rest, as the desktop's still screens are measured (tour done, loop
  // on): each screen settled for two seconds once every image it wants
  // ahead is decoded (loading ahead goes on while the app rests: the intro's
  // large pictures take some seconds), then left alone.
  const rest = [];
  {
    const restServer = await serve(site);
    const restContext = await browser.createBrowserContext();
    const page = await restContext.newPage();
    await page.evaluateOnNewDocument(
      (t) => localStorage.setItem('hadith-reader/data.ini', t), '[settings]\nloop = 1\ntool_tip = 0\n');
    await page.emulate(phone);
    await page.goto(restServer.url + '?bench', { waitUntil: 'load' });
    await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
    // Measured as a visit after the first, which made the offline copy: the
    // browser's own work after storing its 58 MB is not the app's at rest.
    await page.waitForFunction(() => ['complete', 'failed', 'unavailable'].includes(hadithPage.offline().state),
                               { timeout: 60000 });
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
    const renderer = await rendererOf(page, browser.process().pid);
    // Two windows of five seconds one after the other, the quieter kept: the
    // browser's own work at some moment after a load (its memory taken back,
    // its worker stopped) lands in one window, on whichever screen is shown
    // then, and is not the app's. Every animation frame of both is counted.
    const measure = async (what, awake = false) => {
      if (!awake) await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
      await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0, { timeout: 20000 });
      await sleep(2000);
      const frames0 = await page.evaluate(() => hadithPage.ticks.length);
      let best = null;
      for (let window = 0; window < 2; ++window) {
        const before = threadTimes(renderer), t0 = process.hrtime.bigint();
        await sleep(5000);
        const after = threadTimes(renderer), wall = Number(process.hrtime.bigint() - t0);
        let ran = 0;
        for (const [task, t] of after) ran += t.ns - (before.get(task)?.ns ?? 0);
        const cpu = (100 * ran) / wall;
        if (!best || cpu < best.cpu) best = { cpu, top: busiest(before, after, wall) };
      }
      const frames = (await page.evaluate(() => hadithPage.ticks.length)) - frames0;
      rest.push({ what, cpu: best.cpu, frames, awake, top: best.top });
    };
    const back = async (screen) => {
      await page.keyboard.press('Escape');
      await until(page, (s) => s.screen === screen, screen);
    };
    const shown = (kind) => until(page, (s) => s.elements.some((e) => e.kind === kind && e.active), kind);
    await measure('menu');
    await tap(page, 'btn_favourites');
    await shown('favourites');
    await measure('favourites screen');
    await tap(page, 'btn_menu');
    await shown('btn_intro');
    await tap(page, 'btn_intro');
    await until(page, (s) => s.screen === 'intro', 'the intro');
    await measure('intro');
    await back('menu');
    await tap(page, 'btn_start');
    await shown('btn_hadith02');
    await measure('list');
    await tap(page, 'btn_hadith02');
    await until(page, (s) => pageAtRest(s, 2), 'hadith 2');
    await measure('page at rest');
    await tap(page, 'btn_play_all');
    await until(page, (s) => s.sound.playing && !s.sound.paused, 'recitation 2');
    await page.waitForFunction(() => hadithPage.sound.current && hadithPage.sound.current.source !== null);
    await measure('recitation playing');
    await tap(page, 'stop');
    await shown('btn_play_next');
    await tap(page, 'btn_play_next');
    await until(page, (s) => s.sound.looping && s.sound.sound_id === 201, 'segment 201');
    await page.waitForFunction(() => hadithPage.sound.current && hadithPage.sound.current.source !== null);
    await measure('segment looping');
    await tap(page, 'stop');
    await shown('eng_trans');
    await tap(page, 'eng_trans');
    await shown('arabic_trans');
    await measure('English page');
    // Loop off: the end countdown counts every step, so the page runs every frame (information).
    await tap(page, 'arabic_trans');
    await shown('btn_loop');
    await tap(page, 'btn_loop');
    await until(page, (s) => s.state.loop === 0, 'loop off');
    await tap(page, 'btn_play_all');
    await until(page, (s) => s.sound.playing && !s.sound.paused, 'recitation 2, loop off');
    await sleep(500);
    await measure('one-shot recitation playing (loop off)', true);
    await restContext.close();
    await restServer.close();
  }

  // ---- The walks, the renderers in turn, without a GPU and then on the software GPU as a real one.
  for (const gpu of [false, true]) {
    if (gpu) {
      await browser.close();
      browser = await launch(nodeModules, { gpu });
    }
    const gl = await browser.newPage();
    const glName = await gl.evaluate(() => {
      const c = document.createElement('canvas').getContext('webgl');
      const info = c && c.getExtension('WEBGL_debug_renderer_info');
      return c ? (info ? c.getParameter(info.UNMASKED_RENDERER_WEBGL) : c.getParameter(c.RENDERER)) : 'none';
    });
    await gl.close();
    console.log(`${gpu ? 'software GPU for everything' : 'no GPU'}: WebGL is ${glName}`);
    for (const renderer of renderers) walks.set(`${renderer}${gpu ? ' gpu' : ''}`, await walk(browser, renderer));
  }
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

  const { drawn, memory, wasm, whole, still } = walks.get(shipped);
  const p99 = quantile(drawn, 0.99), nativeP99 = quantile(nativeDrawn, 0.99);
  console.log(`frame work, drawn frames of the walk, ${shipped} (the default): ` +
              `page p50 ${ms(quantile(drawn, 0.5))} p99 ${ms(p99)} ` +
              `(${drawn.length} frames, canvas 1170 x 2079 px); native p50 ${ms(quantile(nativeDrawn, 0.5))} ` +
              `p99 ${ms(nativeP99)} (${nativeDrawn.length} frames, 720 x 1280 px); ` +
              `ratio ${ratio(p99, nativeP99)} (target p99 <= 5 ms and <= 2x native)`);
  console.log(`main thread while still, ${shipped}: ${(still * 100).toFixed(2)}% of a core (target <= 1%)`);
  for (const r of rest.filter((r) => r.awake)) {
    console.log(`awake, ${r.what}: the page's renderer ${r.cpu.toFixed(3)}% of a core (all its threads; ` +
                `most ${r.top}), ${r.frames} ticks in 10 s (information)`);
  }
  for (const r of rest.filter((r) => !r.awake)) {
    const playing = r.what === 'recitation playing' || r.what === 'segment looping';
    const met = r.frames === 0 && r.cpu <= (playing ? 2 : 0.1);
    console.log(`at rest, ${r.what}: the page's renderer ${r.cpu.toFixed(3)}% of a core (all its threads; ` +
                `most ${r.top}), ${r.frames} ticks in 10 s ` +
                `(target ${playing ? '<= 2%' : '<= 0.1%'}, no frames) ${met ? 'ok' : 'MISSED'}`);
  }
  console.log(`memory after the walk of 42 hadith, ${shipped}: ` +
              `JavaScript heap ${mib(memory.JSHeapUsedSize)} used of ` +
              `${mib(memory.JSHeapTotalSize)}, WebAssembly memory ${mib(wasm)}, the page as the browser ` +
              `measures it ${whole === null ? 'not measured' : mib(whole)}; ` +
              `native peak resident ${mib(peakKib * 1024)} over the same walk`);
  // The renderers side by side: webgl over 2d.
  for (const gpu of ['', ' gpu']) {
    const two = walks.get(`2d${gpu}`), gl = walks.get(`webgl${gpu}`);
    const line = (w) => `p50 ${ms(quantile(w.drawn, 0.5))} p99 ${ms(quantile(w.drawn, 0.99))} ` +
      `(${w.drawn.length} frames), browser CPU ${w.cpu.toFixed(2)} s, still ${(w.still * 100).toFixed(2)}%, ` +
      `JavaScript heap ${mib(w.memory.JSHeapUsedSize)}, page ${w.whole === null ? 'not measured' : mib(w.whole)}`;
    console.log(`renderers, ${gpu ? 'software GPU for everything' : 'no GPU'}: 2d ${line(two)}; webgl ${line(gl)}; ` +
                `webgl / 2d: p50 ${ratio(quantile(gl.drawn, 0.5), quantile(two.drawn, 0.5))}, ` +
                `p99 ${ratio(quantile(gl.drawn, 0.99), quantile(two.drawn, 0.99))}, ` +
                `browser CPU ${ratio(gl.cpu, two.cpu)}`);
  }
} finally {
  await browser.close();
}
