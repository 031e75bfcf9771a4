// WebKitGTK, the engine of Safari, through WebKitWebDriver (W3C WebDriver
// over HTTP) driving its MiniBrowser on an X display (a private Xvfb when
// DISPLAY is unset). What it cannot do here:
// - touch: its "touch" pointer actions arrive as a mouse (Pointer Events with
//   pointerType "mouse", no touch events);
// - its console and errors are not reported under automation: a script the
//   test server writes into the page keeps them (./preload.mjs), as it does
//   the tests' own scripts run before the page's (classic WebDriver has none);
// - tabs: each page is a window of its own; the one brought to the front is
//   shown and the session's others minimised, which hides them as a tab behind
//   another is;
// - a user agent per page: the browser's own, a desktop Safari's.
// The phone's pixel ratio is the display's scale (GDK_SCALE), one for the browser.
import { spawn } from 'node:child_process';
import { createServer, request as httpRequest } from 'node:http';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openDisplay } from './display.mjs';
import { EnginePage, sleep, webDriverKeys } from './page.mjs';
import { collector, registerPreload, withPreload } from './preload.mjs';
import { WebDriverSession } from './webdriver.mjs';

const miniBrowser = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const driverBinary = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';

const freePort = () => new Promise((resolve) => {
  const s = createServer().listen(0, '127.0.0.1', () => {
    const { port } = s.address();
    s.close(() => resolve(port));
  });
});

// Requests for the given host names sent on to this machine, as a proxy: the
// browser resolves names with the system alone.
async function hostProxy(hosts) {
  const proxy = createServer((req, res) => {
    const target = new URL(req.url);
    // The machine's own addresses pass too: the browser may send them here all the same.
    if (![...hosts, '127.0.0.1', 'localhost'].includes(target.hostname)) return res.writeHead(502).end();
    const forward = httpRequest({ host: '127.0.0.1', port: target.port || 80, path: target.pathname + target.search,
                                  method: req.method, headers: req.headers }, (answer) => {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
    forward.on('error', () => res.writeHead(502).end());
    req.pipe(forward);
  });
  await new Promise((r) => proxy.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${proxy.address().port}`, close: () => new Promise((r) => { proxy.close(r); proxy.closeAllConnections(); }) };
}

// One driver process and its browser: what a context is here. Its commands
// run one at a time, each in its page's window.
class Session {
  constructor(driver, session, data) {
    this.driver = driver;
    this.session = session;
    this.data = data;
    this.queue = Promise.resolve();
    this.current = null;
    this.free = [];
    this.pages = new Set();
  }

  static async start(env, args) {
    const port = await freePort();
    const data = await mkdtemp(join(tmpdir(), 'hadith-webkit-'));
    const driver = spawn(driverBinary, [`--port=${port}`], {
      env: { ...process.env, ...env, XDG_DATA_HOME: data, XDG_CACHE_HOME: data }, stdio: 'ignore',
    });
    const failed = new Promise((_, reject) => driver.on('error', (e) =>
      reject(new Error(`${driverBinary} cannot start: ${e.message} (Debian's package webkit2gtk-driver)`))));
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; ; ++i) {
      const up = await Promise.race([fetch(`${base}/status`).then(() => true, () => false), failed]);
      if (up) break;
      if (i > 100) throw new Error(`${driverBinary} did not answer on port ${port}`);
      await sleep(50);
    }
    const session = await WebDriverSession.create(base, {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', '--full-screen', ...args] },
    });
    await session.setTimeouts({ script: 300000, pageLoad: 60000 });
    const s = new Session(driver, session, data);
    s.free.push(await session.windowHandle());
    return s;
  }

  // Runs `work(session)` once the commands before it are done, in `handle`'s window.
  run(handle, work) {
    const next = this.queue.then(async () => {
      if (handle && this.current !== handle) {
        await this.session.switchToWindow(handle);
        this.current = handle;
      }
      return work(this.session);
    });
    this.queue = next.catch(() => {});
    return next;
  }

  async newPage(engineArgs) {
    const handle = this.free.length ? this.free.pop()
      : await this.run(null, async (s) => (await s.newWindow('window')).handle);
    const page = new WebKitPage(this, handle, engineArgs);
    this.pages.add(page);
    return page;
  }

  // A page closed: its window is kept for the next page when it is the last.
  async release(page) {
    const { handle } = page;
    this.pages.delete(page);
    await this.run(handle, async (s) => {
      // A minimised window is shown again first: WebKit may take a hidden page that is slow to answer for a hung one.
      if (page.viewport) await s.setWindowRect({ width: page.viewport.width, height: page.viewport.height });
      const handles = await s.windowHandles();
      if (handles.length > 1) {
        await s.closeWindow();
        // The session needs a window of its own to open the next one from.
        this.current = handles.find((h) => h !== handle);
        await s.switchToWindow(this.current);
      } else {
        await s.navigate('about:blank');
        this.free.push(handle);
      }
    });
  }

  async close() {
    await this.session.delete();
    if (this.driver.exitCode === null) {
      const gone = new Promise((r) => this.driver.on('exit', r));
      this.driver.kill();
      await gone;
    }
    // The browser's processes may still be writing their caches as they end.
    await rm(this.data, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

const pointer = (id, type, actions) => [{ type: 'pointer', id, parameters: { pointerType: type }, actions }];
let pageCount = 0;

class WebKitPage extends EnginePage {
  constructor(session, handle) {
    super();
    this.engine = 'webkit';
    this.session = session;
    this.handle = handle;
    this.preloads = [collector];
    this.finger = `finger${++pageCount}`;
    this.mouse = `mouse${pageCount}`;
    this.viewport = null;
    const at = (x, y) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 });
    const touch = (actions) => this.run((s) => s.actions(pointer(this.finger, 'touch', actions)));
    this.touchscreen = {
      touchStart: (x, y) => touch([at(x, y), { type: 'pointerDown', button: 0 }]),
      touchMove: (x, y) => touch([at(x, y)]),
      touchEnd: () => touch([{ type: 'pointerUp', button: 0 }]),
      tap: (x, y) => touch([at(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
    };
    this.keyboard = {
      // A key, or one held with modifiers: 'Shift+Tab'.
      press: (keys) => {
        const values = keys.split('+').map((k) => webDriverKeys[k] || k);
        const actions = [...values.map((value) => ({ type: 'keyDown', value })),
                         ...values.reverse().map((value) => ({ type: 'keyUp', value }))];
        return this.run((s) => s.actions([{ type: 'key', id: 'keys', actions }]));
      },
    };
  }

  run(work) { return this.session.run(this.handle, work); }

  async evaluate(f, ...args) {
    const source = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${f})(...arguments[0])).then(
        (v) => done({ ok: v === undefined ? null : v }),
        (e) => done({ error: String(e && e.message ? e.message : e) }));`;
    const answer = await this.run((s) => s.executeAsync(source, [args]));
    if (answer && answer.error !== undefined) throw new Error(`evaluate: ${answer.error}`);
    return answer ? answer.ok : null;
  }

  preload(f, ...args) {
    this.preloads.push(`(${f})(...${JSON.stringify(args)})`);
    return Promise.resolve();
  }

  // The window sized so that the page's viewport is the device's.
  async emulate({ viewport }) {
    this.viewport = viewport;
    await this.size();
  }

  async size() {
    const { width, height } = this.viewport;
    await this.run((s) => s.setWindowRect({ width, height }));
    const [w, h] = await this.evaluate(() => [innerWidth, innerHeight]);
    if (w !== width || h !== height) {
      await this.run((s) => s.setWindowRect({ width: 2 * width - w, height: 2 * height - h }));
    }
  }

  // A page the offline copy serves gets no script from the test server: a
  // test's own scripts would not run, which is said here rather than missed.
  async goto(url) {
    await this.run((s) => s.navigate(withPreload(url, registerPreload(this.preloads))));
    if (this.preloads.length > 1 && !(await this.evaluate(() => window.engineCollected !== undefined))) {
      throw new Error(`${url}: served by the offline copy, so the test's scripts written into the page did not run`);
    }
  }

  reload() { return this.run((s) => s.refresh()); }
  back() { return this.run((s) => s.back()); }
  // Shown, and the session's other windows minimised (hidden).
  async bringToFront() {
    for (const other of this.session.pages) {
      if (other !== this) await other.run((s) => s.minimize());
    }
    if (this.viewport) await this.size();
  }
  async screenshot() { return Buffer.from(await this.run((s) => s.screenshot()), 'base64'); }
  mouseClick(x, y) {
    return this.run((s) => s.actions(pointer(this.mouse, 'mouse', [
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 },
      { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }])));
  }

  async collected() {
    return (await this.evaluate(() => window.engineCollected || { errors: [], messages: [] }));
  }

  async pageErrors() { return (await this.collected()).errors; }
  async consoleMessages() { return (await this.collected()).messages; }
  close() { return this.session.release(this); }
}

class WebKitContext {
  constructor(browser, session) {
    this.browser = browser;
    this.session = session;
    this.engine = 'webkit';
  }

  newPage() { return this.session.newPage(); }
  newWindow() { return this.session.newPage(); }
  async close() {
    this.browser.sessions.delete(this.session);
    await this.session.close();
  }
}

class WebKitBrowser {
  constructor(display, env, args, proxy) {
    this.engine = 'webkit';
    this.display = display;
    this.env = env;
    this.args = args;
    this.proxy = proxy;
    this.sessions = new Set();
    this.main = null;
  }

  async session() {
    const s = await Session.start(this.env, this.args);
    this.sessions.add(s);
    return s;
  }

  async newPage() {
    if (!this.main) this.main = await this.session();
    return this.main.newPage();
  }

  newWindow() { return this.newPage(); }
  async newContext() { return new WebKitContext(this, await this.session()); }
  defaultContext() {
    return { engine: 'webkit', newPage: () => this.newPage(), newWindow: () => this.newPage(), close: async () => {} };
  }
  // The processes the browser's own start from (each session's driver), for their memory.
  processIds() { return [...this.sessions].map((s) => s.driver.pid); }

  async close() {
    for (const s of this.sessions) await s.close();
    this.sessions.clear();
    if (this.proxy) await this.proxy.close();
    await this.display.close();
  }
}

// `compositing: false` draws the page without accelerated compositing, as
// Chromium draws it without a GPU: on this machine's software GL the
// compositor's first frames are slow to come (a bare page's second
// animation frame 150 to 200 ms after its first).
export async function launch(nodeModules, { hosts = [], gestureAutoplay = false, env = {}, scale = 3,
                                            compositing = true } = {}) {
  const display = await openDisplay();
  const proxy = hosts.length ? await hostProxy(hosts) : null;
  const args = [
    `--autoplay-policy=${gestureAutoplay ? 'deny' : 'allow'}`,
    `--media-playback-requires-user-gesture=${gestureAutoplay}`,
    ...(proxy ? [`--proxy=${proxy.url}`, '--ignore-host=127.0.0.1,localhost'] : []),
  ];
  const drawing = compositing ? {} : { WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  return new WebKitBrowser(display, { ...env, ...drawing, DISPLAY: display.display, GDK_SCALE: String(scale) }, args,
                           proxy);
}
