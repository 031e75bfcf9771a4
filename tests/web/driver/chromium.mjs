// Debian's Chromium, headless, through the DevTools protocol (puppeteer-core).
import { puppeteerOf, PuppeteerBrowser } from './puppeteer.mjs';

// Without a GPU here, WebGL runs on the browser's software GPU (SwiftShader)
// either way, and the rest is drawn without a GPU; `gpu` has the browser take
// that software GPU as a real one for everything (the 2D canvas, rasterising,
// compositing), as a phone uses its GPU.
const softwareGpu = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                     '--enable-gpu-rasterization'];

export async function launch(nodeModules, { gpu = false, args = [], hosts = [], gestureAutoplay = false, env = {} } = {}) {
  const browser = await puppeteerOf(nodeModules).launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    protocolTimeout: 30000,
    // Heard, not muted: the sound tests record what it plays.
    ignoreDefaultArgs: ['--mute-audio'],
    env: { ...process.env, ...env },
    args: ['--no-sandbox', '--no-first-run', ...(gpu ? softwareGpu : ['--disable-gpu']),
           ...(hosts.length ? [`--host-resolver-rules=${hosts.map((h) => `MAP ${h} 127.0.0.1`).join(',')}`] : []),
           `--autoplay-policy=${gestureAutoplay ? 'user-gesture-required' : 'no-user-gesture-required'}`, ...args],
  });
  return new PuppeteerBrowser(browser, 'chromium');
}
