// The browser's media controls and the hidden page, in each engine:
// what navigator.mediaSession shows as the app plays, pauses and steps; its
// action handlers (taken as the page registers them) acting as the bar's
// controls would; a recitation going on behind another tab, and the bar right
// when the page shows again; the audio resting while nothing sounds.
// node media_test.mjs SITE NODE_MODULES [--engine=NAME]
import { runCases, openPhone, shot, until, tap, check, settledOn } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body) => cases.push({ name, body });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A phone page whose media session handlers are kept as the page registers
// them (window.mediaActions) and whose metadata assignments are counted
// (window.metadataSets), with the tour already walked and the loop off.
const openCapturing = (browser, url) => openPhone(browser, url, (page) => page.preload(() => {
  if (location.protocol !== 'http:') return;
  localStorage.setItem('hadith-reader/data.ini', '[settings]\nloop = 0\ntool_tip = 0\n');
  window.mediaActions = {};
  window.metadataSets = 0;
  const session = navigator.mediaSession;
  const own = session.setActionHandler.bind(session);
  session.setActionHandler = (action, handler) => {
    window.mediaActions[action] = handler;
    own(action, handler);
  };
  const metadata = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(session), 'metadata');
  Object.defineProperty(session, 'metadata', {
    get() { return metadata.get.call(session); },
    set(value) { ++window.metadataSets; metadata.set.call(session, value); },
  });
}));

const session = (page) => page.evaluate(() => {
  const m = navigator.mediaSession.metadata;
  const presence = hadithPage.sound.presence;
  return { state: navigator.mediaSession.playbackState, metadata: m && { title: m.title, artist: m.artist },
           sets: window.metadataSets, present: presence !== null && !presence.paused };
});
const act = (page, action) => page.evaluate((a) => window.mediaActions[a](), action);
const resting = (page) => page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
// What a shot shows but the frame count, which depends on when it was taken.
const seen = (s) => JSON.stringify({ ...s, frame: 0 });

async function fromTheList(page, n) {
  const button = `btn_hadith${String(n).padStart(2, '0')}`;
  if (!(await shot(page)).elements.some((e) => e.kind === button && e.active)) {
    await tap(page, 'btn_start');
    await until(page, (s) => s.elements.some((e) => e.kind === button && e.active), 'the list');
  }
  await tap(page, button);
  await settledOn(page, n);
}

async function backToTheList(page) {
  await page.keyboard.press('Escape');
  await until(page, (s) => s.screen === 'reader' && s.state.hadith === 0 && !s.sound.playing, 'the list');
  await resting(page);
}

// The pack's title of hadith n on one line, and the edition's name.
const packTexts = (page, n) => page.evaluate(async (n) => {
  // A text file, or its slice of the texts' bundle that the index names.
  const index = await (await fetch('pack/pack-index.txt')).text();
  const text = async (file) => {
    const slice = new RegExp(`^text ${file.replace('.', '\\.')} (\\S+) (\\d+) (\\d+)$`, 'm').exec(index);
    const bytes = await (await fetch('pack/' + (slice ? slice[1] : file))).arrayBuffer();
    return new TextDecoder().decode(slice ? bytes.slice(+slice[2], +slice[2] + +slice[3]) : bytes);
  };
  const titles = (await text('titles.txt')).split('\n');
  const title = titles[n - 1].replace(/#/g, ' ').replace(/ +/g, ' ').trim();
  return { title, edition: (await text('edition.txt')).trim() };
}, n);

let capturing = null;

// The capturing page in a context of its own, whose offline copy is not yet
// made: a page the copy serves would get none of the test's scripts in WebKit.
test('the media session shows the hadith and the edition while it plays or is paused, nothing while stopped',
  async ({ browser, url }) => {
    const context = await browser.newContext();
    capturing = { ...await openCapturing(context, url), context };
    const { page } = capturing;
    check(JSON.stringify(Object.keys(await page.evaluate(() => window.mediaActions)).sort()) ===
          '["nexttrack","pause","play","previoustrack"]', 'not every media control has a handler');
    let now = await session(page);
    check(now.metadata === null && now.state === 'none', `the menu shows ${JSON.stringify(now)}`);
    await fromTheList(page, 7);
    now = await session(page);
    check(now.metadata === null && now.state === 'none', `a hadith shown, stopped: ${JSON.stringify(now)}`);
    const expected = await packTexts(page, 7);
    check(expected.title.length > 0 && expected.edition.length > 0, 'the pack names no title or edition');
    const shows = (state) => async () => {
      const m = await session(page);
      // The page's media element plays exactly while the recitation is heard.
      return m.state === state && m.metadata !== null && m.metadata.title === expected.title &&
             m.metadata.artist === expected.edition && m.present === (state === 'playing');
    };
    const waitFor = async (what, ok) => {
      for (let i = 0; i < 100 && !(await ok()); ++i) await sleep(30);
      check(await ok(), `${what}: the session shows ${JSON.stringify(await session(page))}`);
    };
    await tap(page, 'btn_play_all');
    await waitFor('playing', shows('playing'));
    // A one-shot recitation runs every step (its end countdown counts), yet
    // the page is told nothing more while nothing it shows changes.
    const sets = (await session(page)).sets;
    await sleep(1000);
    check(!(await page.evaluate(() => hadithPage.resting())), 'a one-shot recitation let the app rest');
    check((await session(page)).sets === sets, 'the metadata was set again while the recitation played on');
    // Nothing drawn for half a second: its steps go on at 60 a second, with no animation frame asked for
    // (once the images wanted ahead have come: each draws when it arrives, which a slow machine delays).
    await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0, { timeout: 10000 });
    await sleep(700);
    const { frames, steps } = await page.evaluate(() => new Promise((resolve) => {
      const own = window.requestAnimationFrame;
      let frames = 0;
      window.requestAnimationFrame = (f) => { ++frames; return own.call(window, f); };
      const from = hadithPage.shot().frame;
      setTimeout(() => {
        window.requestAnimationFrame = own;
        resolve({ frames, steps: hadithPage.shot().frame - from });
      }, 1000);
    }));
    check(frames === 0 && steps >= 50 && steps <= 70, `${frames} animation frames and ${steps} steps in a second`);
    await tap(page, 'pause');
    await waitFor('paused', shows('paused'));
    await tap(page, 'btn_play_all');
    await waitFor('resumed', shows('playing'));
    await tap(page, 'btn_play_next');
    await until(page, (s) => s.sound.looping && s.sound.sound_id === 701, 'segment 701');
    await waitFor('a segment playing', shows('playing'));
    await tap(page, 'stop');
    await waitFor('stopped', async () => {
      const m = await session(page);
      return m.state === 'none' && m.metadata === null;
    });
  });

// The same hadith driven once by the bar's controls and once by the media
// controls: at rest after each, the same shot. Loop on, so that each state
// rests and no countdown depends on when the shot is taken.
test('its play, pause, previous and next do what the bar\'s controls do; an inactive one does nothing',
  async () => {
    const { page } = capturing;
    await backToTheList(page);
    const steps = [['play', 'btn_play_all'], ['pause', 'pause'], ['play', 'btn_play_all'],
                   ['nexttrack', 'btn_play_next'], ['nexttrack', 'btn_play_next'],
                   ['previoustrack', 'btn_play_previous'], ['pause', 'pause'], ['nexttrack', 'btn_play_next'],
                   ['pause', 'pause'], ['play', 'btn_play_all']];
    const runs = [];
    for (const byMediaControl of [false, true]) {
      await fromTheList(page, 7);
      if ((await shot(page)).state.loop !== 1) {
        await tap(page, 'btn_loop_faded');
        await until(page, (s) => s.state.loop === 1, 'loop on');
      }
      await resting(page);
      const shots = [];
      for (const [action, control] of steps) {
        const before = (await shot(page)).frame;
        if (byMediaControl) await act(page, action);
        else await tap(page, control).catch((e) => { throw new Error(`step ${shots.length + 1}: ${e.message}`); });
        await until(page, (s) => s.frame > before, `a step after ${action}`);
        await resting(page);
        shots.push(seen(await shot(page)));
      }
      runs.push(shots);
      await backToTheList(page);
    }
    steps.forEach(([action], i) => {
      check(runs[1][i] === runs[0][i], `after ${action} (step ${i + 1}) the media control's shot differs:\n` +
            `      ${runs[1][i]}\n      the bar's: ${runs[0][i]}`);
    });
    const distinct = new Set(runs[0]).size;
    check(distinct >= 5, `the steps showed only ${distinct} different shots`);

    // Stopped on the list, and play while it already plays: nothing happens.
    const inert = async (actions, what) => {
      await resting(page);
      const before = await shot(page);
      for (const a of actions) await act(page, a);
      await sleep(300);
      await resting(page);
      const after = await shot(page);
      check(seen(after) === seen(before), `${what} changed the app`);
    };
    await inert(['play', 'pause', 'previoustrack', 'nexttrack'], 'a media control on the list');
    await fromTheList(page, 7);
    await tap(page, 'btn_play_all');
    await until(page, (s) => s.sound.playing && !s.sound.paused, 'playing');
    await inert(['play'], 'play while it plays');
    await backToTheList(page);
  });

test('a recitation goes on behind another tab, and its end shows at once when the page shows again',
  async () => {
    const { page } = capturing;
    // Loop off: hadith 12's recitation ends its countdown 23 s after it starts.
    await fromTheList(page, 12);
    if ((await shot(page)).state.loop === 1) {
      await tap(page, 'btn_loop');
      await until(page, (s) => s.state.loop === 0, 'loop off');
    }
    await tap(page, 'btn_play_all');
    await until(page, (s) => s.sound.playing && s.state.audio_playing === 1, 'recitation 12 playing');
    const other = await capturing.context.newPage();
    try {
      await other.bringToFront();
      const hiddenAt = Date.now();
      const startFrame = (await shot(page)).frame;
      await sleep(2000);
      const behind = await page.evaluate(() => ({
        visibility: document.visibilityState,
        sounding: hadithPage.sound.current !== null && hadithPage.sound.current.source !== null &&
                  hadithPage.sound.context.state === 'running',
      }));
      check(behind.visibility === 'hidden', `the page behind another tab is ${behind.visibility}`);
      check(behind.sounding, 'the recitation stopped when the page was hidden');
      await sleep(23500);
      await page.bringToFront();
      const back = await shot(page);
      const elapsed = (Date.now() - hiddenAt) / 1000;
      check(back.state.audio_playing === 0 && back.state.paused === 0, 'the recitation still plays on return');
      check(back.elements.some((e) => e.kind === 'btn_play_all' && e.active) &&
            !back.elements.some((e) => e.kind === 'pause' && e.active), 'the bar is not idle on return');
      check(back.frame - startFrame >= 60 * (elapsed - 1), `${back.frame - startFrame} steps in ${elapsed} s hidden`);
      check((await session(page)).state === 'none', 'the media session still shows the recitation');
    } finally {
      await other.close();
    }
  });

test('a segment loops behind another tab, the media controls act there, and its overlay shows on return',
  async () => {
    const { page } = capturing;
    await page.bringToFront();
    await tap(page, 'btn_play_next');
    await until(page, (s) => s.sound.looping && s.sound.sound_id === 1201, 'segment 1201 looping');
    const other = await capturing.context.newPage();
    try {
      await other.bringToFront();
      await sleep(1500);
      await act(page, 'pause');
      await until(page, (s) => s.sound.paused && s.state.paused === 1, 'paused behind another tab', 5000);
      // Nothing sounding, the audio rests; the media control's play, with no touch, wakes it.
      await page.waitForFunction(() => hadithPage.sound.context.state === 'suspended', { polling: 100, timeout: 5000 });
      await act(page, 'play');
      await until(page, (s) => s.sound.playing && !s.sound.paused, 'playing again behind another tab', 5000);
      await page.waitForFunction(() => hadithPage.sound.context.state === 'running' &&
                                       hadithPage.sound.current.source !== null, { polling: 100, timeout: 5000 });
      check((await session(page)).state === 'playing', 'the media session does not show it playing');
      await sleep(1500);
      await page.bringToFront();
      const back = await shot(page);
      check(back.sound.looping && back.sound.sound_id === 1201 && !back.sound.paused, 'the segment stopped');
      check(back.elements.some((e) => e.kind === 'highlight1201' && e.active && e.visible),
            'the segment\'s overlay is not shown on return');
      check(await page.evaluate(() => hadithPage.sound.current.source !== null), 'nothing sounds on return');
    } finally {
      await other.close();
    }
  });

test('the capturing page said nothing', async () => {
  const problems = await capturing.page.evaluate(() => hadithPage.problems);
  const errors = await capturing.page.pageErrors();
  check(errors.length === 0 && problems.length === 0, `errors ${errors.join('; ')}, problems ${problems.join('; ')}`);
});

await runCases(cases, { site, nodeModules });
