// The engines puppeteer-core drives, Chromium over the DevTools protocol and
// Firefox over WebDriver BiDi, behind the one page and browser of the driver.
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { EnginePage } from './page.mjs';

// puppeteer-core marks each of its evaluations in a page as a user's
// gesture, which would let the page start sound without one: the tests' own
// scripts are made no gesture here (the DevTools protocol's userGesture, BiDi's
// userActivation), so that only their touches and keys are, as a user's are.
function withoutScriptGestures(require, root) {
  const { CdpCDPSession } = require(join(root, 'lib/cjs/puppeteer/cdp/CdpSession.js'));
  const send = CdpCDPSession.prototype.send;
  if (!send.gestureless) {
    CdpCDPSession.prototype.send = function (method, params, options) {
      const scripted = (method === 'Runtime.callFunctionOn' || method === 'Runtime.evaluate') && params && params.userGesture;
      return send.call(this, method, scripted ? { ...params, userGesture: false } : params, options);
    };
    CdpCDPSession.prototype.send.gestureless = true;
  }
  const { Realm } = require(join(root, 'lib/cjs/puppeteer/bidi/core/Realm.js'));
  for (const name of ['callFunction', 'evaluate']) {
    const own = Realm.prototype[name];
    if (own.gestureless) continue;
    Realm.prototype[name] = function (source, awaitPromise, options = {}) {
      return own.call(this, source, awaitPromise, { ...options, userActivation: false });
    };
    Realm.prototype[name].gestureless = true;
  }
}

export function puppeteerOf(nodeModules) {
  const require = createRequire(join(resolve(nodeModules), 'x.js'));
  withoutScriptGestures(require, join(resolve(nodeModules), 'puppeteer-core'));
  return require('puppeteer-core');
}

class PuppeteerPage extends EnginePage {
  constructor(page, engine) {
    super();
    this.page = page;
    this.engine = engine;
    this.errors = [];
    this.messages = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('console', (m) => this.messages.push(m.text()));
    this.touchscreen = page.touchscreen;
    this.keyboard = {
      // A key, or one held with modifiers: 'Shift+Tab'.
      press: async (keys) => {
        const [key, ...held] = keys.split('+').reverse();
        for (const m of held) await page.keyboard.down(m);
        await page.keyboard.press(key === 'Space' ? ' ' : key);
        for (const m of held.reverse()) await page.keyboard.up(m);
      },
    };
  }

  evaluate(f, ...args) { return this.page.evaluate(f, ...args); }
  preload(f, ...args) { return this.page.evaluateOnNewDocument(f, ...args); }
  emulate(device) { return this.page.emulate(device); }
  goto(url) { return this.page.goto(url, { waitUntil: 'load' }); }
  reload() { return this.page.reload({ waitUntil: 'load' }); }
  back() { return this.page.goBack({ waitUntil: 'load' }).catch(() => null); }
  bringToFront() { return this.page.bringToFront(); }
  screenshot() { return this.page.screenshot({ type: 'png' }); }
  mouseClick(x, y) { return this.page.mouse.click(x, y); }
  pageErrors() { return Promise.resolve([...this.errors]); }
  consoleMessages() { return Promise.resolve([...this.messages]); }
  // The DevTools protocol, which Chromium alone speaks.
  cdp() { return this.page.createCDPSession(); }
  close() { return this.page.close(); }
}

class PuppeteerContext {
  constructor(context, engine) {
    this.context = context;
    this.engine = engine;
  }

  async newPage() { return new PuppeteerPage(await this.context.newPage(), this.engine); }
  // A page in a window of its own, shown beside the others and running its frames.
  async newWindow() { return new PuppeteerPage(await this.context.newPage({ type: 'window' }), this.engine); }
  close() { return this.context.close(); }
}

export class PuppeteerBrowser {
  constructor(browser, engine) {
    this.browser = browser;
    this.engine = engine;
  }

  async newPage() { return new PuppeteerPage(await this.browser.newPage(), this.engine); }
  // A page in a window of its own, shown beside the others and running its frames.
  async newWindow() { return new PuppeteerPage(await this.browser.newPage({ type: 'window' }), this.engine); }
  async newContext() { return new PuppeteerContext(await this.browser.createBrowserContext(), this.engine); }
  // The browser's own profile, where a context off the record is not.
  defaultContext() { return new PuppeteerContext(this.browser.defaultBrowserContext(), this.engine); }
  // The processes the browser's own start from, for their memory.
  processIds() { return this.browser.process() ? [this.browser.process().pid] : []; }
  close() { return this.browser.close(); }
}
