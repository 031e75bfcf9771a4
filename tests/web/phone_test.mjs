// The browser build used as a person on a phone uses it, in headless Chromium
// with real touch events: node phone_test.mjs SITE NODE_MODULES
import { serve, launch, openPhone, shot, until, middleOf, tap, swipe, check } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node phone_test.mjs SITE NODE_MODULES');
  process.exit(2);
}

const cases = [];

// Hadith n's Arabic page (its first part when in parts) at rest on the screen.
const pageAtRest = (s, n) => {
  const name = `hadith${String(n).padStart(2, '0')}`;
  return s.state.hadith === n &&
         s.elements.some((e) => (e.kind === `${name}_ar` || e.kind === `${name}_pg1_ar`) && e.x === 0 && e.active);
};
const test = (name, body) => cases.push({ name, body });

// The colour of a logical point as the canvas shows it.
const pixelAt = (page, [x, y]) => page.evaluate((x, y) => {
  const c = document.getElementById('screen');
  const s = c.width / 720;
  return [...c.getContext('2d').getImageData(Math.round(x * s), Math.round(y * s), 1, 1).data.slice(0, 3)];
}, x, y);

test('the menu fills the phone\'s screen at its pixel ratio, drawn from the pack', async ({ page }) => {
  const s = await shot(page);
  check(s.screen === 'menu', `starts on ${s.screen}`);
  const size = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, left: r.left, top: r.top };
  });
  // 390 x 844 holds 720 x 1280 at 390 / 720: the full width, centred in the height.
  check(size.cssW === 390 && size.left === 0, `canvas ${size.cssW} px wide at ${size.left}`);
  check(Math.abs(size.top - (844 - size.cssH) / 2) <= 1, `canvas not centred: top ${size.top}`);
  check(size.w === 1170, `canvas ${size.w} device pixels wide, not 390 x 3`);
  // The Start button is drawn where the app has it; the screen around is the clear colour.
  const start = await pixelAt(page, middleOf(s, 'btn_start'));
  check(start.join() !== '24,24,32', `btn_start shows the clear colour ${start}`);
  const corner = await pixelAt(page, [2, 1278]);
  check(corner.join() === '24,24,32', `the corner shows ${corner}`);
});

test('from the list a hadith opens, the tour is walked, swipes go both ways', async ({ page }) => {
  await tap(page, 'btn_start');
  await until(page, (s) => s.screen === 'reader' && s.elements.some((e) => e.kind === 'btn_hadith01' && e.active),
              'the list');
  check(await page.evaluate(() => hadithPage.sound.context !== null), 'no AudioContext made in the first touch');
  await tap(page, 'btn_hadith01');
  await until(page, (s) => pageAtRest(s, 1), 'hadith 1 opened');
  // First use: the tour's six steps, one a touch.
  for (let step = 0; step < 6; ++step) {
    await new Promise((r) => setTimeout(r, 250));
    await tap(page, [360, 500]);
  }
  await until(page, (s) => s.state.tool_tip === 0 && !s.elements.some((e) => e.kind.startsWith('tool_tip')),
              'the tour done');
  await swipe(page, [600, 600], [100, 600]);
  await until(page, (s) => pageAtRest(s, 2), 'hadith 2 after a swipe to the left');
  await swipe(page, [100, 600], [600, 600]);
  await until(page, (s) => pageAtRest(s, 1), 'hadith 1 again after a swipe to the right');
  // The page shows its picture, not the clear colour.
  const page1 = await pixelAt(page, [360, 300]);
  check(page1.join() !== '24,24,32', 'hadith 1 is not drawn');
});

test('play sounds the recitation through Web Audio; pause and resume keep its place', async ({ page }) => {
  await tap(page, 'btn_play_all');
  await until(page, (s) => s.sound.playing && s.sound.sound_id === 1 && !s.sound.looping && !s.sound.paused,
              'recitation 1 playing');
  await page.waitForFunction(() => hadithPage.sound.current && hadithPage.sound.current.source !== null,
                             { timeout: 10000 });
  check(await page.evaluate(() => hadithPage.sound.context.state) === 'running', 'the AudioContext is not running');
  await new Promise((r) => setTimeout(r, 500));
  await tap(page, 'pause');
  const paused = await until(page, (s) => s.sound.paused, 'paused');
  check(paused.sound.sound_id === 1, 'another sound paused');
  const offset = await page.evaluate(() => hadithPage.sound.current.offset);
  check(offset > 0.3 && offset < 5, `paused at ${offset} s`);
  await tap(page, 'btn_play_all');
  await until(page, (s) => s.sound.playing && !s.sound.paused, 'resumed');
  const resumedAt = await page.evaluate(() => hadithPage.sound.current.offset);
  check(resumedAt === offset, `resumed at ${resumedAt} s, not where it stopped (${offset} s)`);
});

test('the browser\'s Back returns to the list, and there to the menu', async ({ page }) => {
  await page.evaluate(() => history.back());
  await until(page, (s) => s.screen === 'reader' && s.state.hadith === 0 && !s.sound.playing, 'back on the list');
  await page.keyboard.press('Escape');
  await until(page, (s) => s.screen === 'menu', 'back on the menu');
});

const server = await serve(site);
const browser = await launch(nodeModules);
let failed = 0;
try {
  const { page, errors } = await openPhone(browser, server.url);
  const firstScreen = await page.evaluate(() => hadithPage.firstScreenMs);
  console.log(`first screen shown ${firstScreen.toFixed(0)} ms after the page started, ` +
              `${(server.bytesSent() / 1024).toFixed(0)} KiB served by then`);
  for (const { name, body } of cases) {
    try {
      await body({ page });
      console.log(`ok    ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL  ${name}\n      ${e.message}`);
    }
  }
  const problems = await page.evaluate(() => hadithPage.problems);
  for (const what of [...errors, ...problems]) {
    ++failed;
    console.log(`FAIL  the page said: ${what}`);
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
