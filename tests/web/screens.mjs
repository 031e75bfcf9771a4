// The phone view's pictures for docs/screens/: the browser build in headless
// Chromium at 390 x 844 CSS pixels, shot at a device pixel ratio of 1 to keep
// the files small. node screens.mjs SITE NODE_MODULES OUT_DIR
import { serve, phone, until, tap, swipe, openHadith, walkTour, pageAtRest } from './browser.mjs';
import { launchEngine } from './driver/index.mjs';

const [site, nodeModules, out] = process.argv.slice(2);
if (!site || !nodeModules || !out) {
  console.error('usage: node screens.mjs SITE NODE_MODULES OUT_DIR');
  process.exit(2);
}
const server = await serve(site);
// Chromium through puppeteer-core itself, for its screenshots of a part of the page.
const browser = (await launchEngine('chromium', nodeModules)).browser;
try {
  const page = await browser.newPage();
  await page.emulate({ ...phone, viewport: { ...phone.viewport, deviceScaleFactor: 1 } });
  await page.goto(server.url, { waitUntil: 'load' });
  await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
  const settle = () => new Promise((r) => setTimeout(r, 600));
  // The offline copy's line once it is complete, then the menu once the line has gone.
  await page.waitForFunction(() => hadithPage.offline().state === 'complete', { timeout: 60000 });
  await page.screenshot({ path: `${out}/web_offline.png`, clip: { x: 0, y: 0, width: 390, height: 160 } });
  await page.waitForFunction(() => document.getElementById('offline').hidden, { timeout: 20000 });
  await settle();
  await page.screenshot({ path: `${out}/web_menu.png` });
  await openHadith(page, 2);
  await walkTour(page);
  await swipe(page, [600, 600], [100, 600]);
  await until(page, (s) => pageAtRest(s, 3), 'hadith 3');
  await tap(page, 'btn_play_all');
  await settle();
  await page.screenshot({ path: `${out}/web_reader.png` });
} finally {
  await browser.close();
  await server.close();
}
