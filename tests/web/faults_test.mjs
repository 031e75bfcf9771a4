// The browser build over a pack broken on the server: each broken file is
// named once, on the page and in the console, and the app goes on without
// it; a browser without WebAssembly gets a plain page saying so.
// node faults_test.mjs SITE NODE_MODULES
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runCases, phone, until, tap, check, openHadith, walkTour, settledOn } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body) => cases.push({ name, body });

// The site's web forms broken: a page image that is not there, an image of
// a bundle whose bytes are no image, the first piece of a recitation no
// decoder can use, and an index that has the titles fetched on their own
// from where no file is.
const index = readFileSync(join(site, 'pack/pack-index.txt'), 'utf8');
const slice = /^image btn_loop \d+ \d+ (\S+) (\d+) (\d+)$/m.exec(index);
const bundle = Buffer.from(readFileSync(join(site, 'pack', slice[1])));
bundle.fill(7, Number(slice[2]), Number(slice[2]) + Number(slice[3]));
const broken = {
  '/pack/images/hadith01_ar.webp': 404,
  [`/pack/${slice[1]}`]: bundle,
  '/pack/sounds/1-0.ogg': Buffer.from('OggS and then nothing a decoder could use'),
  '/pack/pack-index.txt': Buffer.from(index.replace(/^text titles\.txt .*$/m, 'text titles.txt')),
};
const said = {
  'images/hadith01_ar.webp': '404',
  [`${slice[1]} (btn_loop)`]: '',
  'sounds/1-0.ogg': '',
  'titles.txt': 'missing',
};

const problems = (page) => page.evaluate(() => hadithPage.problems);
const namingOf = (list, file) => list.filter((p) => p.includes(`content: ${file}:`));

test('every broken file is named once, and the app goes on without it', async ({ page }) => {
  // The menu shows; the list opens, hadith 1 without its page.
  await openHadith(page, 1);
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
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.emulate(phone);
    await page.goto(url, { waitUntil: 'load' });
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
