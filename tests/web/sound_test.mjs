// Sound heard, not assumed: the browser plays into a private sound server
// whose output is recorded, with sound allowed only from a user's gesture,
// as on a phone. The first touch the page gets is the one on Play, and the
// recitation is heard; paused it is silence, resumed heard again; the page's
// media element plays while it is heard. node sound_test.mjs SITE NODE_MODULES
import { runCases, openPhone, shot, until, tap, toPage, middleOf, check, engine } from './browser.mjs';
import { sleep } from './driver/page.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body, skip) => cases.push({ name, body, skip });
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
const withTourDone = (page) => page.preload((t) => {
  if (location.protocol === 'http:') localStorage.setItem('hadith-reader/data.ini', t);
}, tourDone);
// Loudness (RMS, 0 to 1) above which the recording is sound, below which silence.
const heardFloor = 0.01, silenceCeiling = 0.001;

// A touch made by a script: the page's handlers take it, but it is no user's
// gesture, so it allows no sound.
const scriptedTap = (page, point) => toPage(page, point).then(([x, y]) => page.evaluate((x, y) => {
  const canvas = document.getElementById('screen');
  const at = { clientX: x, clientY: y, pointerId: 77, pointerType: 'touch', isPrimary: true, button: 0, bubbles: true };
  canvas.dispatchEvent(new PointerEvent('pointerdown', { ...at, buttons: 1 }));
  canvas.dispatchEvent(new PointerEvent('pointerup', { ...at, buttons: 0 }));
}, x, y));

const activated = (page) => page.evaluate(() => (navigator.userActivation ? navigator.userActivation.hasBeenActive : null));

async function heard(page, recording, what, ms = 1200) {
  const from = Date.now() + 200;
  await sleep(ms);
  const { rms, samples } = recording.rms(from, Date.now());
  check(samples > 1000, `${what}: only ${samples} samples recorded`);
  return rms;
}

test('the first touch, on Play, is heard; paused is silence; resumed is heard again', async ({ page, browser }) => {
  // To hadith 1 by scripted touches: no gesture yet.
  await scriptedTap(page, middleOf(await shot(page), 'btn_start'));
  await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith01' && e.active), 'the list');
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
  await scriptedTap(page, middleOf(await shot(page), 'btn_hadith01'));
  await until(page, (s) => s.state.hadith === 1 && s.elements.some((e) => e.kind === 'btn_play_all' && e.active),
              'hadith 1 opened');
  check(await activated(page) !== true, 'the page had a user\'s gesture before the touch on Play');
  const recording = await browser.pulse.record();
  try {
    const silentBefore = await heard(page, recording, 'before Play', 800);
    check(silentBefore < silenceCeiling, `heard ${silentBefore.toFixed(4)} before Play`);
    await tap(page, 'btn_play_all');
    await until(page, (s) => s.sound.playing && s.sound.sound_id === 1 && !s.sound.paused, 'recitation 1 playing');
    await page.waitForFunction(() => hadithPage.sound.current && hadithPage.sound.current.source !== null,
                               { timeout: 10000 });
    const playing = await heard(page, recording, 'playing');
    const state = await page.evaluate(() => ({ context: hadithPage.sound.context.state,
                                                present: hadithPage.sound.presence !== null && !hadithPage.sound.presence.paused }));
    check(playing > heardFloor, `recitation 1 playing, heard ${playing.toFixed(4)} (the context ${state.context})`);
    check(state.present, 'the page\'s media element does not play while the recitation is heard');
    await tap(page, 'pause');
    await until(page, (s) => s.sound.paused, 'paused');
    const paused = await heard(page, recording, 'paused');
    check(paused < silenceCeiling, `paused, heard ${paused.toFixed(4)}`);
    await tap(page, 'btn_play_all');
    await until(page, (s) => s.sound.playing && !s.sound.paused, 'resumed');
    const resumed = await heard(page, recording, 'resumed');
    check(resumed > heardFloor, `resumed, heard ${resumed.toFixed(4)}`);
    console.log(`      heard ${playing.toFixed(3)} playing, ${paused.toFixed(5)} paused, ${resumed.toFixed(3)} resumed`);
  } finally {
    recording.stop();
  }
});

// A finger's press carries no user activation in Chromium and Firefox, its
// lift does: the audio is unlocked by the touch as a whole, inside its own
// handlers, whatever the app does with it (an engine may refuse to start
// sound later, outside a gesture, as Safari's does).
test('a page\'s first touch, where nothing reacts, leaves the audio context running and the media element played',
  async ({ browser, url }) => {
    const context = await browser.newContext();
    try {
      // Every state the page's audio context takes, kept as it changes (its resume is answered later).
      const { page } = await openPhone(context, url, async (p) => {
        await withTourDone(p);
        await p.preload(() => {
          window.contextStates = [];
          const Own = window.AudioContext;
          if (!Own) return;
          window.AudioContext = class extends Own {
            constructor(...args) {
              super(...args);
              window.contextStates.push(this.state);
              this.addEventListener('statechange', () => window.contextStates.push(this.state));
            }
          };
        });
      });
      await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
      check(await activated(page) !== true, 'the page had a user\'s gesture before its first touch');
      await tap(page, [360, 60]);
      await page.waitForFunction(() => window.contextStates.includes('running'), { timeout: 5000 })
        .catch(async () => {
          throw new Error(`after the first touch the audio context was ${await page.evaluate(() => window.contextStates)}`);
        });
      await page.waitForFunction(() => hadithPage.sound.presencePlayed === true, { timeout: 5000 })
        .catch(() => { throw new Error('after the first touch the page\'s media element has not played'); });
    } finally {
      await context.close();
    }
  });

await runCases(cases, { site, nodeModules, options: { gestureAutoplay: true }, beforeLoad: withTourDone });
if (engine === 'webkit') console.log('note: WebKitGTK\'s touches arrive as a mouse, whose press is a gesture itself');
