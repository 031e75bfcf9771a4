// Debian's Firefox ESR, headless, through WebDriver BiDi (puppeteer-core).
// Its touch input is real (touch events, pointerType "touch") and its pixel
// ratio is emulated; the emulated phone's user agent is set, but the browser
// still reports no touch screen to feature queries (`ontouchstart`, coarse pointer).
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { puppeteerOf, PuppeteerBrowser } from './puppeteer.mjs';

export async function launch(nodeModules, { hosts = [], gestureAutoplay = false, env = {} } = {}) {
  const profile = await mkdtemp(join(tmpdir(), 'hadith-firefox-'));
  const prefs = {
    // Sound: 0 lets media play without a gesture, 1 blocks audible media (Web Audio too) until one.
    'media.autoplay.default': gestureAutoplay ? 1 : 0,
    'media.autoplay.blocking_policy': 0,
    'media.autoplay.block-webaudio': gestureAutoplay,
    // WebGL without a GPU (Mesa's software rasteriser), as Chromium's SwiftShader gives it.
    'webgl.force-enabled': true,
    'gfx.webrender.software': true,
    // The names given resolve to this machine, as Chromium's host rules have them.
    ...(hosts.length ? { 'network.dns.localDomains': hosts.join(',') } : {}),
  };
  const browser = await puppeteerOf(nodeModules).launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    protocolTimeout: 30000,
    userDataDir: profile,
    extraPrefsFirefox: prefs,
    env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1', MOZ_WEBGL_FORCE_EGL: '1', ...env },
  });
  const wrapped = new PuppeteerBrowser(browser, 'firefox');
  const close = wrapped.close.bind(wrapped);
  wrapped.close = async () => {
    await close();
    await rm(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  return wrapped;
}
