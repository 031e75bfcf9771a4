// The browser build over a pack broken on the server: each broken file is
// named once, on the page and in the console, and the app goes on without
// it; a sound piece the browser decodes to another length than the index's
// is said once and not played; a browser without WebAssembly gets a plain
// page saying so; texts the network cuts off, which the app cannot start
// without, are named on the page that says it could not start.
// node faults_test.mjs SITE NODE_MODULES [--engine=NAME]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runCases, serve, phone, shot, until, tap, check, walkTour, settledOn } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body) => cases.push({ name, body });

// The site's web forms broken: a page image that is not there, an image of
// a bundle whose bytes are no image, the first piece of a recitation no
// decoder can use, segment 201's piece served as another piece of another
// length, and an index that has the titles fetched on their own from where
// no file is. The sounds are broken in every form, whichever this engine's
// page chooses.
const index = readFileSync(join(site, 'pack/pack-index.txt'), 'utf8');
const slice = /^image btn_loop \d+ \d+ (\S+) (\d+) (\d+)$/m.exec(index);
const bundle = Buffer.from(readFileSync(join(site, 'pack', slice[1])));
bundle.fill(7, Number(slice[2]), Number(slice[2]) + Number(slice[3]));
const forms = /^forms (.+)$/m.exec(index)[1].split(' ');
const [, segment, k] = /^sound 201 (\w+)-(\d+)\b/m.exec(index);
const frames = /^pieces (\w+) \d+ \d+ (.+)$/gm;
const pieceFrames = [...index.matchAll(frames)].find((m) => m[1] === segment)[2].split(' ').map(Number);
const other = pieceFrames.findIndex((f) => f !== pieceFrames[Number(k)]);
const broken = {
  '/pack/images/hadith01_ar.webp': 404,
  [`/pack/${slice[1]}`]: bundle,
  '/pack/pack-index.txt': Buffer.from(index.replace(/^text titles\.txt .*$/m, 'text titles.txt')),
};
for (const form of forms) {
  broken[`/pack/sounds/1-0.${form}`] = Buffer.from('OggS and then nothing a decoder could use');
  broken[`/pack/sounds/${segment}-${k}.${form}`] = readFileSync(join(site, `pack/sounds/${segment}-${other}.${form}`));
}
// What the page says of each, its sounds in the form it chose.
const said = (form) => ({
  'images/hadith01_ar.webp': '404',
  [`${slice[1]} (btn_loop)`]: '',
  [`sounds/1-0.${form}`]: '',
  'titles.txt': 'missing',
  [`sounds/${segment}-${k}.${form}`]: 'decodes it to',
});
const anyForm = Object.assign({}, ...forms.map(said));

const problems = (page) => page.evaluate(() => hadithPage.problems);
const namingOf = (list, file) => list.filter((p) => p.includes(`content: ${file}:`));

test('every broken file is named once, and the app goes on without it', async ({ page }) => {
  // The menu shows; the list opens, hadith 1 without its page. Each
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
  const form = await page.evaluate(() => hadithPage.sound.chooseForm());
  check(forms.includes(form), `the page chose ${form} of ${forms}`);
  for (const [file, words] of Object.entries(said(form))) {
    const named = namingOf(list, file);
    check(named.length === 1, `${file} named ${named.length} times: ${JSON.stringify(list)}`);
    check(named[0].includes(words), `${file}: ${named[0]}`);
  }
  const shown = await page.evaluate(() => document.getElementById('problems').textContent);
  check(Object.keys(said(form)).every((file) => shown.includes(file)), `the page shows: ${shown}`);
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

test('the texts cut off by the network: the app cannot start, and the page says why', async ({ browser }) => {
  const server = await serve(site, new Map([['/pack/texts.bundle', (request) => request.socket.destroy()]]));
  const page = await browser.newPage();
  try {
    await page.emulate(phone);
    await page.goto(server.url);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 15000 });
    const text = await page.evaluate(() => document.getElementById('notice').textContent);
    check(/could not start: hadith-reader: content: texts\.bundle: cannot be fetched/.test(text), `the page says: ${text}`);
  } finally {
    await page.close();
    await server.close();
  }
});

await runCases(cases, {
  site, nodeModules,
  faults: new Map(Object.entries(broken)),
  expected: (p) => Object.keys(anyForm).some((file) => p.includes(`content: ${file}:`)) ||
                   p.includes('problem(s), listed above'),
});
