// What the semantic layer keeps and when it is told, beside what a screen
// reader reads of it (semantics_test.mjs): a screen left and come back to
// keeps its elements, and the page holds those of the screen shown alone; a
// control whose kind changes in place keeps its element; a page that slides
// is told its place once, where it comes to rest, and lies there; what
// changed of a screen the page does not keep is refused (the app then tells
// it whole); after a walk through every screen and state, the elements are
// those a fresh page makes; with ?bench the page keeps how long it took to
// take out what went, and each tree told with how long it took to show.
import { check, openPhone, packText, runCases, settledOn, swipe, tap, toPage, until, walkTour } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const onScreen = (page, screen) =>
  page.waitForFunction((s) => document.getElementById('semantics').dataset.screen === s, { timeout: 10000 }, screen);
// The layer's element for the control of a kind, by the kind it activates.
const control = (kind) => `#semantics button[data-activates="${kind}"]`;
// The layer's elements in their order, each as its tag, its place as the
// browser reads it, its other attributes and its own text.
const layerOf = (page) => page.evaluate(() => [...document.querySelectorAll('#semantics > .screen *')].map((e) =>
  [e.tagName, e.style.cssText, ...[...e.attributes].filter((a) => a.name !== 'style').map((a) => `${a.name}="${a.value}"`)
    .sort(), [...e.childNodes].filter((c) => c.nodeType === Node.TEXT_NODE).map((c) => c.data).join('')].join(' ')));
// Whether an element matches `selector`; waiting until one does.
const present = (page, selector) => page.evaluate((s) => document.querySelector(s) !== null, selector);
const appears = (page, selector) =>
  page.waitForFunction((s) => document.querySelector(s) !== null, { timeout: 5000 }, selector);
// Only the screen shown is in the page (a left one is taken out after the next frame).
const oneScreen = (page) => page.waitForFunction(() => document.querySelectorAll('#semantics > .screen').length === 1 &&
                                                       !document.querySelector('#semantics [hidden]'), { timeout: 5000 });

await runCases([
  { name: 'a screen left and come back to keeps its elements, and only the screen shown is in the page',
    async body({ page }) {
      await tap(page, 'btn_start');
      await onScreen(page, 'list');
      await page.evaluate((c) => { document.querySelector(c).keptSince = 'the list first shown'; }, control('btn_hadith01'));
      await tap(page, 'btn_menu');
      await onScreen(page, 'menu');
      await oneScreen(page);
      check(!(await present(page, control('btn_hadith01'))), 'the list\'s elements are still in the page');
      await tap(page, 'btn_start');
      await onScreen(page, 'list');
      await oneScreen(page);
      const b = await page.evaluate((c) => {
        const e = document.querySelector(c);
        return { kept: e.keptSince, text: e.textContent };
      }, control('btn_hadith01'));
      check(b.kept === 'the list first shown', 'the list\'s elements were made again');
      const first = (await packText(site, 'titles.txt')).split('\n')[0];
      const title = first.replace(/#/g, ' ').replace(/ +/g, ' ').trim();
      check(b.text === title, `the first title reads "${b.text}", not "${title}"`);
    } },
  { name: 'a control whose kind changes in place keeps its element', async body({ page }) {
    await tap(page, 'btn_hadith05');
    await settledOn(page, 5);
    await walkTour(page);
    await settledOn(page, 5);
    await page.evaluate((c) => {
      const b = document.querySelector(c);
      b.keptSince = 'loop off';
      b.click();
    }, control('btn_loop_faded'));
    await appears(page, `${control('btn_loop')}[aria-pressed="true"]`);
    check(await page.evaluate((c) => document.querySelector(c).keptSince === 'loop off', control('btn_loop')),
          'the loop\'s element was made again');
    await page.evaluate((c) => document.querySelector(c).click(), control('btn_loop'));
    await appears(page, `${control('btn_loop_faded')}[aria-pressed="false"]`);
  } },
  { name: 'a page that slides is told its place once, where it comes to rest, and lies there', async body({ page }) {
    await settledOn(page, 5);
    // What the app tells the layer from here on: the trees that changed places alone.
    await page.evaluate(() => {
      const layer = hadithPage.semantics, show = layer.show;
      window.placesTold = 0;
      window.toldShow = show;
      layer.show = (json) => {
        const tree = JSON.parse(json);
        const places = ['index', 'x', 'y', 'w', 'h'];
        if (tree.changed && tree.changed.length && tree.changed.every((c) => Object.keys(c).every((k) => places.includes(k))))
          ++window.placesTold;
        return show(json);
      };
    });
    await swipe(page, [600, 600], [100, 600]);
    await settledOn(page, 6);
    const told = await page.evaluate(() => {
      hadithPage.semantics.show = window.toldShow;
      return window.placesTold;
    });
    check(told <= 1, `the sliding pages' places told ${told} times`);
    const s = await until(page, (s) => s.state.hadith === 6, 'hadith 6');
    const parts = s.elements.filter((e) => /^hadith06_(pg\d+_)?ar$/.test(e.kind));
    check(parts.length > 0, 'no part of hadith 6 shown');
    const [x0, y0] = await toPage(page, [Math.min(...parts.map((e) => e.x)), Math.min(...parts.map((e) => e.y))]);
    const [x1] = await toPage(page, [Math.max(...parts.map((e) => e.x + e.width)), 0]);
    const box = await page.evaluate(() => {
      const r = document.querySelector('#semantics article').getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width };
    });
    const near = (a, b) => Math.abs(a - b) <= 1;
    check(near(box.x, x0) && near(box.y, y0) && near(box.w, x1 - x0),
          `the page's article at ${JSON.stringify(box)}, drawn at ${[x0, y0, x1 - x0]}`);
  } },
  { name: 'what changed of a screen the page does not keep is refused, and the layer shows what it did',
    async body({ page }) {
      const refused = await page.evaluate(() => {
        const said = (tree) => hadithPage.semantics.show(JSON.stringify({ version: 1e9, screen: 'elsewhere',
                                                                          language: 'en', direction: 'ltr', ...tree }));
        return [said({ changed: [] }), said({ nodes: [{ was: 0 }] })];
      });
      check(refused.every((r) => r === false), `taken: ${refused}`);
      check(await page.evaluate(() => document.getElementById('semantics').dataset.screen === 'hadith'),
            'the layer left the hadith');
      check(await present(page, '#semantics article'), 'the page\'s article went');
    } },
  { name: 'after a walk through every screen and state, each screen\'s elements are those a fresh page makes',
    async body({ page, browser, url }) {
      await tap(page, 'hadith_selection');
      await onScreen(page, 'list');
      await tap(page, 'btn_hadith05');
      await settledOn(page, 5);
      for (const kind of ['btn_play_all', 'pause', 'btn_play_all', 'stop', 'btn_play_next', 'btn_play_next', 'stop',
                          'btn_favourite', 'btn_favourite_1', 'btn_loop_faded', 'btn_loop', 'eng_trans', 'arabic_trans']) {
        await tap(page, kind);
        await sleep(400);
      }
      await swipe(page, [600, 600], [100, 600]);
      await settledOn(page, 6);
      await swipe(page, [100, 600], [600, 600]);
      await settledOn(page, 5);
      for (const [kind, screen] of [['hadith_selection', 'list'], ['btn_menu', 'menu'], ['btn_favourites', 'menu'],
                                    ['btn_menu', 'menu'], ['btn_intro', 'intro'], ['btn_menu', 'menu'],
                                    ['btn_contact', 'contact'], ['btn_menu', 'menu'], ['btn_start', 'list']]) {
        await tap(page, kind);
        if (screen !== 'menu') await onScreen(page, screen);
        await sleep(400);
      }
      const fresh = (await openPhone(browser, url)).page;
      try {
        await tap(fresh, 'btn_start');
        await onScreen(fresh, 'list');
        for (const [what, go] of [
          ['hadith 5', async (p) => { await tap(p, 'btn_hadith05'); await settledOn(p, 5); }],
          ['the list after it', async (p) => { await tap(p, 'hadith_selection'); await onScreen(p, 'list'); }],
          ['the menu', async (p) => { await tap(p, 'btn_menu'); await onScreen(p, 'menu'); }],
        ]) {
          const layers = [];
          for (const p of [page, fresh]) {
            await p.bringToFront();
            await go(p);
            await p.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
            await oneScreen(p);
            layers.push(await layerOf(p));
          }
          const [walked, made] = layers;
          const at = walked.findIndex((e, i) => e !== made[i]);
          check(walked.length === made.length && at < 0,
                `${what}: ${walked.length} elements after the walk, ${made.length} made fresh; the first that ` +
                `differs: ${walked[at]} | ${made[at]}`);
        }
      } finally {
        await fresh.close();
      }
    } },
  { name: 'with ?bench the page keeps how long it took to take out what went, and each tree told',
    async body({ page, browser, url }) {
      check(await page.evaluate(() => hadithPage.semanticsRemovals === null && hadithPage.semanticsShown === null),
            'kept without ?bench');
      const { page: bench } = await openPhone(browser, `${url}?bench`);
      try {
        await tap(bench, 'btn_start');
        await onScreen(bench, 'list');
        await bench.waitForFunction(() => hadithPage.semanticsRemovals.length > 0, { timeout: 5000 });
        const removals = await bench.evaluate(() => hadithPage.semanticsRemovals);
        check(removals.every((ms) => Number.isFinite(ms) && ms >= 0), `removals ${JSON.stringify(removals)}`);
        // The list's tree, told when it was opened, and how long the page took for it.
        const shown = await bench.evaluate(() => hadithPage.semanticsShown.map(({ ms, json }) =>
          ({ ms, tree: JSON.parse(json) })));
        check(shown.length > 0 && shown.every(({ ms }) => Number.isFinite(ms) && ms >= 0),
              `shown ${JSON.stringify(shown)}`);
        check(shown.some(({ tree }) => tree.screen === 'list'), 'the list\'s tree not kept');
      } finally {
        await bench.close();
      }
    } },
], { site, nodeModules });
