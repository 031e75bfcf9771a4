// The browser build over a pack broken on the server: each broken file is
// named once, on the page and in the console, and the app goes on without
// it; a sound the browser decodes to another length than its file's is said
// once and not played; a browser without WebAssembly gets a plain page saying so.
// node faults_test.mjs SITE NODE_MODULES [--engine=NAME]
import { runCases, phone, shot, until, tap, check, walkTour, settledOn } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body) => cases.push({ name, body });

// A WAV file of `frames` 8-bit samples at 8 kHz, well formed (its odd data chunk padded).
function wav(frames) {
  const size = frames + (frames & 1);
  const bytes = Buffer.alloc(44 + size, 128);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + size, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(8000, 24);
  bytes.writeUInt32LE(8000, 28);
  bytes.writeUInt16LE(1, 32);
  bytes.writeUInt16LE(8, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(frames, 40);
  for (let i = 0; i < frames; ++i) bytes[44 + i] = 128 + Math.round(60 * Math.sin(i / 3));
  return bytes;
}

const broken = {
  '/pack/images/btn_intro.png': 404,
  // Segment 201 served a tenth of a second long, where the index has the pack's file.
  '/pack/sounds/201.wav': wav(801),
  '/pack/images/btn_loop.png': Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR', 'latin1'),
  '/pack/sounds/1.wav': Buffer.from('RIFF and then nothing a decoder could use'),
  '/pack/titles.txt': 404,
};
const said = {
  'images/btn_intro.png': '404',
  'images/btn_loop.png': '',
  'sounds/1.wav': '',
  'titles.txt': 'missing',
  'sounds/201.wav': 'decodes it to',
};

const problems = (page) => page.evaluate(() => hadithPage.problems);
const namingOf = (list, file) => list.filter((p) => p.includes(`content: ${file}:`));

test('every broken file is named once, and the app goes on without it', async ({ page }) => {
  // The menu shows without its Introduction button; the list opens. Each
  // broken image wanted ahead adds a line to the problems box below the
  // canvas, which then moves the canvas up: the list is tapped once none is
  // on its way and the app rests.
  await tap(page, 'btn_start');
  await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith01' && e.active), 'the list');
  await page.waitForFunction(() => hadithPage.imagesOnTheirWay() === 0 && hadithPage.resting(), { timeout: 10000 });
  await tap(page, 'btn_hadith01');
  await settledOn(page, 1, 'hadith 1 opened');
  await walkTour(page);
  // A sound that cannot be decoded plays as none, also when asked again
  // after a swipe away and back; the bar goes on as with a sound (the
  // player follows its own clock).
  for (let i = 0; i < 2; ++i) {
    await settledOn(page, 1);
    await until(page, (s) => s.elements.some((e) => e.kind === 'btn_play_all' && e.active), 'play offered');
    await tap(page, 'btn_play_all');
    await page.waitForFunction(() => hadithPage.sound.ended(), { timeout: 10000 });
    await until(page, (s) => !s.sound.playing, 'the broken recitation over');
    await page.keyboard.press('ArrowRight');
    await settledOn(page, 2, 'hadith 2 after a broken recitation');
    await page.keyboard.press('ArrowLeft');
  }
  // Hadith 2's first segment, of another length than its file's: not played.
  await settledOn(page, 1);
  await page.keyboard.press('ArrowRight');
  await settledOn(page, 2, 'hadith 2');
  // The problems box at the page's foot lies over the bar where its lines run long (Firefox's font): it
  // is made one line high for the touch.
  await page.evaluate(() => { document.getElementById('problems').style.maxHeight = '1.4em'; });
  await tap(page, 'btn_play_next');
  await until(page, (s) => s.state.playing === 201, 'segment 201 asked for');
  await page.waitForFunction(() => hadithPage.sound.ended(), { timeout: 10000 });
  const s = await shot(page);
  check(!s.sound.playing, `segment 201 of the wrong length is shown playing: ${JSON.stringify(s.sound)}`);
  check(await page.evaluate(() => hadithPage.sound.presence === null || hadithPage.sound.presence.paused),
        'the media element plays for a sound that cannot');
  await page.waitForFunction(() => hadithPage.problems.some((p) => p.includes('btn_loop')), { timeout: 10000 });
  const list = await problems(page);
  for (const [file, words] of Object.entries(said)) {
    const named = namingOf(list, file);
    check(named.length === 1, `${file} named ${named.length} times: ${JSON.stringify(list)}`);
    check(named[0].includes(words), `${file}: ${named[0]}`);
  }
  const shown = await page.evaluate(() => document.getElementById('problems').textContent);
  check(Object.keys(said).every((file) => shown.includes(file)), `the page shows: ${shown}`);
});

test('a browser without WebAssembly gets a plain page saying so', async ({ browser, url }) => {
  const page = await browser.newPage();
  try {
    await page.preload(() => { delete window.WebAssembly; });
    await page.emulate(phone);
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 10000 });
    const text = await page.evaluate(() => document.getElementById('notice').textContent);
    check(text.includes('needs WebAssembly'), `the page says: ${text}`);
  } finally {
    await page.close();
  }
});

await runCases(cases, {
  site, nodeModules,
  faults: new Map(Object.entries(broken)),
  expected: (p) => Object.keys(said).some((file) => p.includes(`content: ${file}:`)) ||
                   p.includes('problem(s), listed above'),
});
