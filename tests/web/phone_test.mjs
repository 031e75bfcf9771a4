// The browser build used as a person on a phone uses it, in each engine with
// its touch input: node phone_test.mjs SITE NODE_MODULES [--engine=NAME]
import { runCases, openPhone, phone, shot, until, middleOf, toPage, tap, swipe, check, pageAtRest, openHadith, walkTour,
         settledOn, firstScreenShown } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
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

test('a still screen asks for no animation frames, and a touch wakes it', async ({ page }) => {
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
  const asked = () => page.evaluate(() => new Promise((resolve) => {
    const own = window.requestAnimationFrame;
    let calls = 0;
    window.requestAnimationFrame = (f) => { ++calls; return own.call(window, f); };
    setTimeout(() => { window.requestAnimationFrame = own; resolve(calls); }, 500);
  }));
  const before = (await shot(page)).frame;
  check(await asked() === 0, 'animation frames asked for at rest');
  check((await shot(page)).frame === before, 'steps ran at rest');
  // A touch where nothing reacts: its steps run, and the app rests again.
  await tap(page, [360, 60]);
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
  const after = await shot(page);
  check(after.frame > before && after.screen === 'menu', `frame ${after.frame} on ${after.screen} after the touch`);
});

test('from the list a hadith opens, the tour is walked, swipes go both ways', async ({ page }) => {
  await tap(page, 'btn_start');
  await until(page, (s) => s.screen === 'reader' && s.elements.some((e) => e.kind === 'btn_hadith01' && e.active),
              'the list');
  check(await page.evaluate(() => hadithPage.sound.context !== null), 'no AudioContext made in the first touch');
  await tap(page, 'btn_hadith01');
  await until(page, (s) => pageAtRest(s, 1), 'hadith 1 opened');
  await walkTour(page);
  await swipe(page, [600, 600], [100, 600]);
  await until(page, (s) => pageAtRest(s, 2), 'hadith 2 after a swipe to the left');
  await swipe(page, [100, 600], [600, 600]);
  await until(page, (s) => pageAtRest(s, 1), 'hadith 1 again after a swipe to the right');
  // The page shows its picture, not the clear colour, once its image has come.
  await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0 && hadithPage.resting(), { timeout: 10000 });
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
  await page.back();
  await until(page, (s) => s.screen === 'reader' && s.state.hadith === 0 && !s.sound.playing, 'back on the list');
  await page.keyboard.press('Escape');
  await until(page, (s) => s.screen === 'menu', 'back on the menu');
});

// Safari's engine passes over history entries a page pushed without a user's
// interaction in the seconds before: Back must stay the app's however long
// the user waited after a touch, and again after a Back.
test('the browser\'s Back stays the app\'s however long the user waited', async ({ page }) => {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  await openHadith(page, 2);
  await sleep(11000);
  await page.back();
  await until(page, (s) => s.screen === 'reader' && s.state.hadith === 0, 'the list after Back, 11 s after the last touch');
  await sleep(11000);
  await page.back();
  await until(page, (s) => s.screen === 'menu', 'the menu after a second Back, 11 s later');
});

test('the desktop\'s keys do what they do on the desktop', async ({ page }) => {
  await openHadith(page, 4);
  await page.keyboard.press('ArrowRight');
  await settledOn(page, 5, 'hadith 5 after the right arrow');
  await page.keyboard.press('ArrowLeft');
  await settledOn(page, 4, 'hadith 4 after the left arrow');
  await page.keyboard.press('Space');
  await until(page, (s) => s.sound.playing && s.sound.sound_id === 4, 'recitation 4 after Space');
  await page.keyboard.press('Escape');
  await until(page, (s) => s.screen === 'reader' && s.state.hadith === 0 && !s.sound.playing, 'the list after Escape');
  await page.keyboard.press('Escape');
  await until(page, (s) => s.screen === 'menu', 'the menu after Escape');
});

// The back key until the menu shows.
async function backToMenu(page) {
  for (let i = 0; i < 4 && (await shot(page)).screen !== 'menu'; ++i) {
    await page.keyboard.press('Escape');
    await new Promise((r) => setTimeout(r, 300));
  }
  await until(page, (s) => s.screen === 'menu', 'the menu');
}

const shows = (s, pattern) => s.elements.some((e) => pattern.test(e.kind) && e.active && e.visible && e.x === 0);

test('a page in parts drags, its English shows and goes, a favourite opens from the favourites', async ({ page }) => {
  await openHadith(page, 24);
  const top = (s) => s.elements.find((e) => e.kind === 'hadith24_pg1_ar').y;
  const before = top(await shot(page));
  await swipe(page, [360, 900], [360, 400]);
  await until(page, (s) => top(s) < -300, 'hadith 24 dragged up');
  // Where it comes to rest once the app has had every move (a loaded
  // engine may hand them on late): as far as the finger went, no further.
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
  const rested = top(await shot(page));
  check(Math.abs(rested - (before - 500)) <= 4, `the page moved on after the finger was lifted: ${before} to ${rested}`);
  await tap(page, 'eng_trans');
  await until(page, (s) => shows(s, /^hadith24(_pg1)?_en$/), 'hadith 24 in English');
  await tap(page, 'arabic_trans');
  await until(page, (s) => shows(s, /^hadith24(_pg1)?_ar$/) && !shows(s, /^hadith24(_pg1)?_en$/), 'hadith 24 in Arabic');
  await tap(page, 'btn_favourite');
  await until(page, (s) => s.state.fav24 === 1, 'hadith 24 marked');
  await backToMenu(page);
  await tap(page, 'btn_favourites');
  await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith24' && e.active), 'the favourites screen');
  await tap(page, 'btn_hadith24');
  await until(page, (s) => pageAtRest(s, 24), 'hadith 24 opened from the favourites');
  await backToMenu(page);
});

test('segments step with their overlay shown, each looping', async ({ page }) => {
  await openHadith(page, 7);
  for (const segment of [701, 702]) {
    await tap(page, 'btn_play_next');
    await until(page, (s) => s.sound.playing && s.sound.looping && s.sound.sound_id === segment &&
                             s.elements.some((e) => e.kind === `highlight${segment}` && e.active && e.visible),
                `segment ${segment} looping with its overlay`);
  }
  await page.waitForFunction(() => hadithPage.sound.current && hadithPage.sound.current.source !== null &&
                                   hadithPage.sound.current.source.loop, { timeout: 10000 });
  await backToMenu(page);
});

test('a favourite marked is kept over a reload', async ({ page }) => {
  await openHadith(page, 3);
  await tap(page, 'btn_favourite');
  await until(page, (s) => s.state.fav3 === 1, 'hadith 3 marked');
  await page.reload();
  await firstScreenShown(page);
  const s = await shot(page);
  check(s.screen === 'menu' && s.state.fav3 === 1 && s.state.tool_tip === 0,
        `after the reload: fav3 ${s.state.fav3}, tool_tip ${s.state.tool_tip}`);
});

test('two tabs keep each other\'s favourites', async ({ page, browser, url }) => {
  // A tab in the background gets no animation frames: each is brought to
  // the front to be used, as a person switches tabs.
  const { page: other } = await openPhone(browser, url);
  try {
    await page.bringToFront();
    await openHadith(page, 5);
    await tap(page, 'btn_favourite');
    await until(page, (s) => s.state.fav5 === 1, 'hadith 5 marked in the first tab');
    // The second tab started before that mark; its own mark keeps it.
    await other.bringToFront();
    await openHadith(other, 6);
    await tap(other, 'btn_favourite');
    const b = await until(other, (s) => s.state.fav6 === 1, 'hadith 6 marked in the second tab');
    check(b.state.fav5 === 1 && b.state.fav3 === 1, 'the second tab lost the first tab\'s favourites');
    // The first tab's favourites screen reads them again.
    await page.bringToFront();
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await until(page, (s) => s.screen === 'menu', 'the menu');
    await tap(page, 'btn_favourites');
    await until(page, (s) => s.state.fav6 === 1 && s.state.fav5 === 1, 'both marks in the first tab');
  } finally {
    await other.close();
  }
});

// The menu with its Start button, from a hadith, the list or the favourites screen.
async function startMenu(page) {
  await backToMenu(page);
  if ((await shot(page)).elements.some((e) => e.kind === 'btn_menu' && e.active)) await tap(page, 'btn_menu');
  await until(page, (s) => s.elements.some((e) => e.kind === 'btn_start' && e.active && e.visible), 'the menu\'s Start');
}

test('two tabs marking favourites in the same instant keep both marks', async ({ page, browser, url }) => {
  // A window of its own: both tabs are shown and run their frames at once.
  const other = await browser.newWindow();
  await other.emulate(phone);
  await other.goto(url);
  await firstScreenShown(other);
  const tabs = [page, other];
  const pairs = [[8, 9], [10, 11], [12, 13], [14, 15]];
  const unmarked = (s) => pairs.flat().filter((n) => s.state[`fav${n}`] !== 1);
  try {
    for (const pair of pairs) {
      await Promise.all(tabs.map(startMenu));
      await Promise.all(tabs.map((tab, i) => openHadith(tab, pair[i])));
      const points = await Promise.all(tabs.map(async (tab) => toPage(tab, middleOf(await shot(tab), 'btn_favourite'))));
      // Both fingers down, then both lifted: neither tab runs a frame between its lift and the other's.
      await Promise.all(tabs.map((tab, i) => tab.touchscreen.touchStart(...points[i])));
      await Promise.all(tabs.map((tab) => tab.touchscreen.touchEnd()));
      await Promise.all(tabs.map((tab, i) => until(tab, (s) => s.state[`fav${pair[i]}`] === 1, `hadith ${pair[i]} marked`)));
    }
    for (const tab of tabs) {
      await startMenu(tab);
      await tap(tab, 'btn_favourites');
      await until(tab, (s) => s.elements.some((e) => e.kind === 'btn_menu'), 'the favourites screen');
      await new Promise((r) => setTimeout(r, 200));
      const lost = unmarked(await shot(tab));
      check(lost.length === 0, `tab ${tabs.indexOf(tab) + 1}'s favourites screen lost hadith ${lost.join(', ')}`);
    }
    await page.reload();
    await firstScreenShown(page);
    const lost = unmarked(await shot(page));
    check(lost.length === 0, `after a reload hadith ${lost.join(', ')} not marked`);
  } finally {
    await other.close();
  }
});

test('storage that cannot be used leaves the app working and says so once', async ({ browser, url }) => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.preload(() => {
      // As a browser with storage switched off has them: both refuse.
      for (const storage of ['localStorage', 'indexedDB']) {
        Object.defineProperty(window, storage, { get() { throw new DOMException('denied', 'SecurityError'); } });
      }
    });
    await page.emulate(phone);
    await page.goto(url);
    await firstScreenShown(page);
    await tap(page, 'btn_start');
    await until(page, (s) => s.screen === 'reader', 'the list');
    const problems = await page.evaluate(() => hadithPage.problems);
    check(problems.length === 1 && problems[0].includes('settings will not be kept'), `said: ${problems}`);
  } finally {
    await context.close();
  }
});

await runCases(cases, { site, nodeModules });
