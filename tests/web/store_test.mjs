// The browser's settings store tried as a careful and a hostile user would:
// damaged stored texts (read up to the damage, kept whole beside the new
// one, said once), texts and scripts of any size handed to the app, a full
// storage, and several tabs marking favourites in the same instant.
// In every engine; each context of it a browser profile of its own.
// node store_test.mjs SITE NODE_MODULES [--engine=NAME]
import { runCases, phone, shot, until, middleOf, toPage, tap, check, openHadith, settledOn } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body) => cases.push({ name, body });

const key = 'hadith-reader/data.ini';
const badKey = 'hadith-reader/data.ini.bad';
const shown = (p) => p.waitForFunction(() => typeof hadithPage === 'object' && hadithPage.firstScreenMs !== null,
                                       { timeout: 20000 });

// A phone page of `url` in `context`, a window of its own (so that several
// run their frames at once); `errors()` gives its errors so far.
async function openIn(context, url) {
  const page = await context.newWindow();
  await page.emulate(phone);
  await page.goto(url);
  await shown(page);
  return { page, errors: () => page.pageErrors() };
}

// A fresh browser context whose storage holds `text` under the settings key
// of localStorage, where an older page kept it, and a page of it started from
// that: `body({ context, page, errors })`.
async function startingFrom(browser, url, text, body) {
  const context = await browser.newContext();
  try {
    const { page, errors } = await openIn(context, url);
    await page.evaluate((k, t) => localStorage.setItem(k, t), key, text);
    await page.reload();
    await shown(page);
    await body({ context, page, errors });
  } finally {
    await context.close();
  }
}

const stored = (page) => page.evaluate(() => hadithPage.storedSettings());
const problems = (page) => page.evaluate(() => hadithPage.problems);
const marked = (s, list) => list.filter((n) => s.state[`fav${n}`] === 1);
const sameList = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

// Marks hadith n, from the menu or anywhere the back key leads to it. The
// box of the page's problems lies over the foot of the canvas, where the
// favourite control is: it is put out of the way first.
async function markFavourite(page, n) {
  await page.evaluate(() => {
    document.head.appendChild(document.createElement('style')).textContent = '#problems { display: none !important; }';
  });
  for (let i = 0; i < 4 && (await shot(page)).screen !== 'menu'; ++i) {
    await page.keyboard.press('Escape');
    await new Promise((r) => setTimeout(r, 300));
  }
  await openHadith(page, n);
  await tap(page, 'btn_favourite');
  await until(page, (s) => s.state[`fav${n}`] === 1, `hadith ${n} marked`);
}

// Favourites 5 and 7 and the tour done, then the damage: what follows it
// (favourite 9, on the line after it) the app does not read.
const before = '[settings]\ntool_tip = 0\n[favourites]\nfav5 = 1\nfav7 = 1\n';
const padding = (chars) => `; ${'x'.repeat(chars)}\n`;
const bad = [
  { name: 'a NUL byte', text: `${before}\0\nfav9 = 1\n`, said: [`${key}: line 6 holds a NUL byte`] },
  { name: 'a section without ]', text: `${before}[extra\nfav9 = 1\n`,
    said: [`${key}: line 6 is a section header without ']'`] },
  { name: 'over the size bound', text: `${before}${padding(70000)}fav9 = 1\n`, said: [`${key}: larger than 65536 bytes`] },
  // Handed to the app whole, three times for one save, far past what the stack holds.
  { name: 'over 650,000 characters', text: `${before}${padding(700000)}fav9 = 1\n`,
    said: [`${key}: larger than 65536 bytes`] },
  // A lone half of a UTF-16 pair, which no UTF-8 file holds: the rest of its
  // line and every line after it are read; the stored text is kept whole.
  { name: 'a lone surrogate', text: `[settings]\ntool_tip = 0\n[notes]\nnote = \uD800\n[favourites]\nfav5 = 1\nfav7 = 1\n`,
    said: [`${key}: line 4 holds half a UTF-16 pair`], page: true },
];

for (const { name, text, said, page: bySelf } of bad) {
  test(`a stored data.ini with ${name}: read up to it, kept whole as ${badKey} at the first save, said once`,
    async ({ browser, url }) => {
      await startingFrom(browser, url, text, async ({ page, errors }) => {
        // The app starts with the favourites before the damage and the tour done.
        const s = await shot(page);
        check(s.screen === 'menu', `starts on ${s.screen}`);
        check(sameList(marked(s, [5, 7, 9]), [5, 7]), `marked at the start: ${marked(s, [5, 7, 9])}`);
        check(s.state.tool_tip === 0, 'the tour shows again');
        const atLoad = await problems(page);
        check(atLoad.length === 1 && atLoad[0].includes(said[0]) &&
              atLoad[0].includes(`kept as ${badKey} in the browser's storage at the first save`),
              `said at the start: ${JSON.stringify(atLoad).slice(0, 300)}`);
        check((await stored(page))[badKey] === null, 'kept before the first save');

        // The first save: the favourites read and the new one stored, the old text whole beside them.
        await markFavourite(page, 1);
        await page.waitForFunction((k) => hadithPage.storedSettings().then((t) => t[k] !== null), { timeout: 10000 },
                                   badKey);
        const after = await stored(page);
        check(after[badKey] === text, `${badKey} holds ${after[badKey] && after[badKey].length} characters, ` +
              `not the ${text.length} stored`);
        check(/fav1 = 1/.test(after[key]) && /fav5 = 1/.test(after[key]) && /fav7 = 1/.test(after[key]) &&
              /tool_tip = 0/.test(after[key]), `stored after the first save: ${after[key].slice(0, 200)}`);
        // A second save says nothing more and keeps the copy as it is.
        await markFavourite(page, 2);
        await page.waitForFunction((k) => hadithPage.storedSettings().then((t) => /fav2 = 1/.test(t[k])),
                                   { timeout: 10000 }, key);
        const saidNow = (await problems(page)).slice(1);
        const kept = bySelf ? [] : [`the damaged ${key} is kept as ${badKey} in the browser's storage`];
        check(saidNow.length === kept.length && saidNow.every((p, i) => p.includes(kept[i])),
              `said at the saves: ${JSON.stringify(saidNow)}`);
        check((await stored(page))[badKey] === text, `${badKey} changed at the second save`);

        // A reload reads the new text, whole and undamaged.
        await page.reload();
        await shown(page);
        const again = await shot(page);
        check(sameList(marked(again, [1, 2, 5, 7, 9]), [1, 2, 5, 7]) && again.state.tool_tip === 0,
              `after a reload: marked ${marked(again, [1, 2, 5, 7, 9])}, tool_tip ${again.state.tool_tip}`);
        check((await problems(page)).length === 0, `said after the reload: ${await problems(page)}`);
        check((await errors()).length === 0, `the page failed: ${await errors()}`);
      });
    });
}

// Scripts handed to the app whole, the largest allowed and past it, and one
// with a NUL byte: played, or refused with one line, never a fault.
const comments = (bytes) => `${'# a comment line of a long script\n'.repeat(Math.ceil(bytes / 34))}`;
const scripts = [
  { name: 'just under the 1 MiB bound', text: `${comments(1000000)}wait 2\nshot end\n`, error: '', shots: 1 },
  { name: 'three times the bound', text: comments(3 << 20), error: 'script is larger than 1048576 bytes', shots: 0 },
  { name: 'a NUL byte after a shot', text: 'wait 2\nshot end\n\0', error: 'script holds a NUL byte', shots: 0 },
];
test('a script of any size reaches the app whole: played, or refused with one line', async ({ browser, url }) => {
  const context = await browser.newContext();
  try {
    for (const { name, text, error, shots } of scripts) {
      const page = await context.newPage();
      await page.goto(url + '?script');
      await page.waitForFunction(() => typeof hadithPage === 'object', { timeout: 20000 });
      await page.evaluate(() => hadithPage.running);
      const got = await page.evaluate((t) => hadithPage.runScript(t), text)
        .catch((e) => ({ error: `the page failed: ${e.message.split('\n')[0]}`, shots: [] }));
      check(got.error.includes(error) && (error || !got.error) && got.shots.length === shots,
            `${name}: error "${got.error}", ${got.shots.length} shots`);
      const errors = await page.pageErrors();
      check(errors.length === 0, `${name}: the page failed: ${errors}`);
      await page.close();
    }
  } finally {
    await context.close();
  }
});

// localStorage filled with other keys of the origin up to its quota, on
// which an older page kept the settings.
const fill = () => {
  let chunk = 1 << 20;
  for (let i = 0; chunk >= 1; ++i) {
    try {
      localStorage.setItem(`filler/${i}`, 'x'.repeat(chunk));
    } catch (e) {
      chunk = Math.floor(chunk / 2);
    }
  }
  try {
    localStorage.setItem('filler/probe', 'x');
    return false;
  } catch (e) {
    return true;
  }
};

test('a full localStorage: the settings an older page kept there are read, and saves still kept',
  async ({ browser, url }) => {
    await startingFrom(browser, url, '', async ({ page, errors }) => {
      await page.evaluate((k, t) => localStorage.setItem(k, t), key, before);
      check(await page.evaluate(fill), 'localStorage not full');
      await page.reload();
      await shown(page);
      const s = await shot(page);
      check(sameList(marked(s, [5, 7]), [5, 7]) && s.state.tool_tip === 0,
            `at the start: marked ${marked(s, [5, 7])}, tool_tip ${s.state.tool_tip}`);
      await markFavourite(page, 3);
      await page.waitForFunction((k) => hadithPage.storedSettings().then((t) => /fav3 = 1/.test(t[k])),
                                 { timeout: 10000 }, key);
      await page.reload();
      await shown(page);
      const again = await shot(page);
      check(sameList(marked(again, [3, 5, 7]), [3, 5, 7]) && again.state.tool_tip === 0,
            `after a reload: marked ${marked(again, [3, 5, 7])}, tool_tip ${again.state.tool_tip}`);
      check((await problems(page)).length === 0, `said: ${await problems(page)}`);
      check((await errors()).length === 0, `the page failed: ${await errors()}`);
    });
  });

test('a storage that refuses every write: the settings are read, the tour stays done, writing stops, said once',
  async ({ browser, url }) => {
    await startingFrom(browser, url, before, async ({ page, errors }) => {
      // As a full IndexedDB refuses (its quota is a share of the disk, too
      // large to fill here): every write fails.
      await page.preload(() => {
        IDBObjectStore.prototype.put = function put() {
          throw new DOMException('the quota has been exceeded', 'QuotaExceededError');
        };
      });
      await page.reload();
      await shown(page);
      const s = await shot(page);
      check(sameList(marked(s, [5, 7]), [5, 7]) && s.state.tool_tip === 0,
            `at the start: marked ${marked(s, [5, 7])}, tool_tip ${s.state.tool_tip}`);
      check((await problems(page)).length === 0, `said before any save: ${await problems(page)}`);
      await markFavourite(page, 3);
      await markFavourite(page, 4);
      const said = await problems(page);
      check(said.length === 1 && said[0].includes('settings will not be kept') &&
            said[0].includes('QuotaExceededError: it is full'), `said: ${JSON.stringify(said)}`);
      check((await stored(page))[key] === before, 'what was stored changed');
      const now = await shot(page);
      check(sameList(marked(now, [3, 4, 5, 7]), [3, 4, 5, 7]), `marked in memory: ${marked(now, [3, 4, 5, 7])}`);
      check((await errors()).length === 0, `the page failed: ${await errors()}`);
    });
  });

// The saves a tab wrote at once under its journal's name and had not stored
// when it closed: redone by the next tab that starts, unless that tab is still
// there (holding the Web Lock of the same name), whose own transaction stores
// them.
const unsaved = 'hadith-reader/data.ini.unsaved/';
const journals = [
  { name: 'of a tab that closed', held: false, redone: true },
  { name: 'of a tab still open', held: true, redone: false },
];
for (const { name, held, redone } of journals) {
  test(`the saves not yet stored ${name} are ${redone ? '' : 'not '}redone by a tab that starts`,
    async ({ browser, url }) => {
      await startingFrom(browser, url, before, async ({ context, page }) => {
        const tab = `${unsaved}test`;
        const save = { base: before, made: before.replace('fav7 = 1', 'fav7 = 1\nfav11 = 1') };
        await page.evaluate((tab, save, held) => {
          localStorage.setItem(tab, JSON.stringify([save]));
          if (held) navigator.locks.request(tab, () => new Promise(() => {}));
        }, tab, save, held);
        if (held) await page.waitForFunction((tab) => navigator.locks.query().then((q) => q.held.some((l) => l.name === tab)),
                                             {}, tab);
        // The new tab's own first save is stored after whatever it redid at its start.
        const { page: next } = await openIn(context, url);
        await markFavourite(next, 1);
        await next.waitForFunction((k) => hadithPage.storedSettings().then((t) => /fav1 = 1/.test(t[k])),
                                   { timeout: 10000 }, key);
        const after = await stored(next);
        check(/fav11 = 1/.test(after[key]) === redone, `stored: ${after[key]}`);
        check(/fav5 = 1/.test(after[key]) && /fav7 = 1/.test(after[key]), `stored: ${after[key]}`);
        const left = await next.evaluate((tab) => localStorage.getItem(tab), tab);
        check((left === null) === redone, `the journal ${left === null ? 'removed' : 'left'}`);
      });
    });
}

test('a database that never answers: the app starts on what localStorage holds, says once it keeps nothing',
  async ({ browser, url }) => {
    await startingFrom(browser, url, '', async ({ page, errors }) => {
      await page.evaluate((k, t) => localStorage.setItem(k, t), key, before);
      await page.preload(() => {
        IDBFactory.prototype.open = () => ({});
      });
      await page.reload();
      await shown(page);
      const s = await shot(page);
      check(sameList(marked(s, [5, 7]), [5, 7]) && s.state.tool_tip === 0,
            `at the start: marked ${marked(s, [5, 7])}, tool_tip ${s.state.tool_tip}`);
      await markFavourite(page, 3);
      const said = await problems(page);
      check(said.length === 1 && said[0].includes('settings will not be kept') && said[0].includes('TimeoutError'),
            `said: ${JSON.stringify(said)}`);
      check(await page.evaluate((k) => localStorage.getItem(k), key) === before, 'localStorage changed');
      check((await errors()).length === 0, `the page failed: ${await errors()}`);
    });
  });

// `tabs` windows, each on hadith n of its own; in each round every tab's
// finger goes down on its favourite button, then every finger is lifted,
// and each tab steps on to its next hadith: the marks made in the same
// instant, all kept.
async function markingAtOnce(browser, url, tabs) {
  return startingFrom(browser, url, '[settings]\ntool_tip = 0\n', async ({ context, page }) => {
    const pages = [page];
    while (pages.length < tabs) pages.push((await openIn(context, url)).page);
    const each = Math.floor(42 / tabs);
    const first = pages.map((_, i) => 1 + i * each);
    await Promise.all(pages.map((p, i) => openHadith(p, first[i])));
    const all = [];
    for (let round = 0; round < each; ++round) {
      const now = first.map((n) => n + round);
      if (round > 0) {
        await Promise.all(pages.map((p) => p.keyboard.press('ArrowRight')));
        await Promise.all(pages.map((p, i) => settledOn(p, now[i])));
      }
      const points = await Promise.all(pages.map(async (p) => toPage(p, middleOf(await shot(p), 'btn_favourite'))));
      await Promise.all(pages.map((p, i) => p.touchscreen.touchStart(...points[i])));
      await Promise.all(pages.map((p) => p.touchscreen.touchEnd()));
      await Promise.all(pages.map((p, i) => until(p, (s) => s.state[`fav${now[i]}`] === 1, `hadith ${now[i]} marked`)));
      all.push(...now);
    }
    // Each tab's saves stored: a new tab reads them all.
    await Promise.all(pages.map((p) => p.waitForFunction(() => hadithPage.resting(), { timeout: 10000 })));
    await new Promise((r) => setTimeout(r, 300));
    const { page: reader } = await openIn(context, url);
    const s = await shot(reader);
    const lost = all.filter((n) => s.state[`fav${n}`] !== 1);
    check(lost.length === 0, `${tabs} tabs: hadith ${lost.join(', ')} lost of ${all.length} marked`);
  });
}

// Each a few runs: a lost mark showed in most runs of three or five tabs
// when a save was redone under a lock on what each tab's storage showed it.
const runs = 3;
for (const tabs of [3, 5]) {
  test(`${tabs} tabs marking favourites in the same instant lose none, ${runs} runs`, async ({ browser, url }) => {
    for (let run = 0; run < runs; ++run) await markingAtOnce(browser, url, tabs);
  });
}

await runCases(cases, { site, nodeModules });
