// The page for screen-reader users, by keyboard and at any text size: the
// semantic layer beside the canvas read as a screen reader reads it, from
// the browser's accessibility tree, on every screen (every control named, in
// reading order, where it is drawn; a page's text in its language; the
// live region's words); a walk with Tab, Enter and Space alone through every
// screen, playing a segment; a control of the layer activated while its
// control is not active doing nothing; and an accessibility engine's audit
// (axe-core, run in the page) finding nothing serious or critical anywhere.
//
// In every engine. The accessibility tree is read through Chromium's
// DevTools protocol (Accessibility.getFullAXTree), which the other engines'
// drivers do not offer, so the checks of the tree itself are Chromium's
// alone; the same controls, names, states, order and places are checked in
// the layer's elements in every engine, and the keyboard walk and the audit
// use only the page.
// node semantics_test.mjs SITE NODE_MODULES [--engine=NAME]
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, engine, openPhone, packText as packTextOf, runCases, settledOn, shot, tap, toPage, until } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const packText = (file) => packTextOf(site, file);

// The words of a hadith as the pack holds them: "KEY TEXT" a line.
async function words(n) {
  const text = await packText(`words/hadith${String(n).padStart(2, '0')}.txt`);
  const lines = new Map(text.split('\n').filter((l) => l && !l.startsWith('#'))
    .map((l) => [l.slice(0, l.indexOf(' ')), l.slice(l.indexOf(' ') + 1)]));
  const page = (prefix) => {
    const paragraphs = [];
    for (let k = 1; lines.has(`${prefix}.${k}`); ++k) paragraphs.push(lines.get(`${prefix}.${k}`));
    return { language: lines.get(`${prefix}.language`), direction: lines.get(`${prefix}.direction`),
             heading: lines.get(`${prefix}.heading`), paragraphs };
  };
  return { arabic: page('arabic'), translation: page('translation') };
}

// --- The accessibility tree, as Chromium gives it to a screen reader ---------

const readsTree = engine === 'chromium';
const sessions = new WeakMap();
async function cdp(page) {
  if (!sessions.has(page)) sessions.set(page, await page.cdp());
  return sessions.get(page);
}

// The tree's nodes that a screen reader is offered, in reading order (depth
// first from the root): role, name, properties, the DOM node behind it; null
// in an engine whose tree the tests cannot read.
async function axTree(page) {
  if (!readsTree) return null;
  const { nodes } = await (await cdp(page)).send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const out = [];
  const visit = (n, depth) => {
    if (!n) return;
    if (!n.ignored) {
      const props = Object.fromEntries((n.properties || []).map((p) => [p.name, p.value.value]));
      out.push({ role: n.role && n.role.value, name: (n.name && n.name.value) || '', props, depth,
                 backend: n.backendDOMNodeId });
    }
    for (const id of n.childIds || []) visit(byId.get(id), depth + 1);
  };
  visit(nodes.find((n) => !n.parentId), 0);
  return out;
}

const buttons = (tree) => tree.filter((n) => n.role === 'button');
// "Play", "Stop (unavailable)", "Loop off (not pressed)", as a screen reader says them.
const said = (n) => n.name + (n.props.disabled ? ' (unavailable)' : '') +
  ('pressed' in n.props ? (String(n.props.pressed) === 'true' ? ' (pressed)' : ' (not pressed)') : '');

// The layer's buttons as a screen reader says them, from their elements:
// the same words as `said` of the tree's buttons, in the document's order.
const layerButtons = (page) => page.evaluate(() => [...document.querySelectorAll('#semantics button')]
  .filter((b) => !b.closest('[hidden], [aria-hidden=true]'))
  .map((b) => b.textContent + (b.getAttribute('aria-disabled') === 'true' ? ' (unavailable)' : '') +
    (b.hasAttribute('aria-pressed') ? (b.getAttribute('aria-pressed') === 'true' ? ' (pressed)' : ' (not pressed)') : '')));

// The buttons offered, as said: from the tree where the engine's can be read
// (and then the layer's elements must say the same), else from the elements.
async function saidButtons(page, tree) {
  const fromLayer = await layerButtons(page);
  if (!tree) return fromLayer;
  const fromTree = buttons(tree).map(said);
  expectSame(fromLayer, fromTree, 'the layer\'s buttons against the accessibility tree\'s');
  return fromTree;
}

// --- The layer in the page -------------------------------------------------

const layerScreen = (page) => page.evaluate(() => document.getElementById('semantics').dataset.screen);
const liveWords = (page) => page.evaluate(() => document.getElementById('said').textContent.trim());
async function onScreen(page, screen) {
  await page.waitForFunction((s) => document.getElementById('semantics').dataset.screen === s, { timeout: 10000 },
                             screen);
}
async function saying(page, words) {
  try {
    await page.waitForFunction((w) => document.getElementById('said').textContent.includes(w), { timeout: 5000 },
                               words);
  } catch {
    throw new Error(`the live region said "${await liveWords(page)}", not "${words}"`);
  }
}
// A screen reader's activation of a control of the layer: a click on its element.
async function activate(page, name) {
  const found = await page.evaluate((name) => {
    const b = [...document.querySelectorAll('#semantics button')].find((e) => e.textContent === name);
    if (!b) return false;
    b.click();
    return true;
  }, name);
  check(found, `no control named ${name} in the layer`);
}
// The page's text as the layer holds it: the article's language, direction, heading and paragraphs.
const article = (page) => page.evaluate(() => {
  const a = document.querySelector('#semantics article');
  return a && { language: a.lang, direction: a.dir, heading: a.querySelector('h1, h2').textContent,
                paragraphs: [...a.querySelectorAll('p')].map((p) => p.textContent),
                current: [...a.querySelectorAll('p')].findIndex((p) => p.getAttribute('aria-current') === 'true') };
});

// axe-core in the page: the violations of a serious or critical impact.
const axeSource = readFile(join(nodeModules, 'axe-core/axe.min.js'), 'utf8');
async function audit(page, what) {
  if (!(await page.evaluate(() => typeof axe === 'object'))) {
    await page.evaluate((source) => { (0, eval)(source); }, await axeSource);
  }
  const found = await page.evaluate(async () => {
    const r = await axe.run(document, { resultTypes: ['violations'] });
    return r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  check(found.length === 0, `${what}: ${found.join('; ')}`);
}

// The same values, an object's keys in any order (an engine's driver may hand them back in another).
const canonical = (v) => JSON.stringify(v, (k, x) => (x && typeof x === 'object' && !Array.isArray(x)
  ? Object.fromEntries(Object.keys(x).sort().map((n) => [n, x[n]])) : x));
function expectSame(got, want, what) {
  check(canonical(got) === canonical(want), `${what}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
}

// Every control of the layer lies where the app draws its element: the
// element's box on the page is the drawn one's, to a pixel.
async function controlsWhereDrawn(page) {
  const s = await shot(page);
  const layer = await page.evaluate(() => [...document.querySelectorAll('#semantics button')]
    .filter((b) => b.getAttribute('aria-disabled') !== 'true').map((b) => {
      const r = b.getBoundingClientRect();
      return { name: b.textContent, kind: b.dataset.activates, box: { x: r.left, y: r.top, w: r.width, h: r.height } };
    }));
  for (const { name, kind, box } of layer) {
    const e = s.elements.find((el) => el.kind === kind && el.active && el.visible);
    if (!e) continue;  // the tour's tip moves on
    const [x0, y0] = await toPage(page, [e.x, e.y]);
    const [x1, y1] = await toPage(page, [e.x + e.width, e.y + e.height]);
    const near = (a, z) => Math.abs(a - z) <= 1;
    check(near(box.x, x0) && near(box.y, y0) && near(box.w, x1 - x0) && near(box.h, y1 - y0),
          `${name}: its element at ${JSON.stringify(box)}, drawn at ${[x0, y0, x1 - x0, y1 - y0]}`);
  }
}

const hadith5 = await words(5);
const hadith5Title = 'Hadith 5: on kindness and truth';
const idleBar = ['Loop off (not pressed)', 'Play', 'Previous', 'Next', 'Stop (unavailable)', 'Pause (unavailable)',
                 'Add to fav. (not pressed)', 'English translation', 'List', 'Menu'];

// Tab until the browser's focus, which follows the app's, is on the control of that name.
async function focusOn(page, name, key = 'Tab') {
  for (let i = 0; i < 60; ++i) {
    const now = await page.evaluate(() => document.activeElement && document.activeElement.textContent);
    if (now === name) return;
    await page.keyboard.press(key);
    await page.waitForFunction((was) => document.activeElement && document.activeElement.textContent !== was,
                               { timeout: 2000 }, now).catch(() => {});
  }
  throw new Error(`Tab never reached ${name}`);
}

await runCases([
  { name: 'the menu: its heading and five buttons in order, no unnamed canvas', async body({ page }) {
    await onScreen(page, 'menu');
    const tree = await axTree(page);
    if (tree) {
      check(tree[0].role === 'RootWebArea' && tree[0].name === 'Hadith Reader', 'the page is named');
      check(!tree.some((n) => n.role === 'canvas'), 'the canvas is offered to the screen reader');
      const heading = tree.find((n) => n.role === 'heading');
      check(heading && heading.name === 'Forty-Two Hadith' && heading.props.level === 1, 'the menu\'s heading');
    }
    const page_ = await page.evaluate(() => ({
      title: document.title, canvasHidden: document.getElementById('screen').getAttribute('aria-hidden'),
      heading: [...document.querySelectorAll('#semantics h1')].map((h) => h.textContent),
    }));
    expectSame(page_, { title: 'Hadith Reader', canvasHidden: 'true', heading: ['Forty-Two Hadith'] },
               'the page\'s title, its canvas hidden, the menu\'s heading');
    expectSame(await saidButtons(page, tree), ['Start', 'Favourites', 'Introduction', 'Contact', 'Quit'], 'the menu');
    expectSame(await page.evaluate(() => document.documentElement.lang), 'en', 'the page\'s language');
    await audit(page, 'the menu');
  } },
  { name: 'the list: its 42 titles as a list of buttons, where each is drawn', async body({ page }) {
    await tap(page, 'btn_start');
    await onScreen(page, 'list');
    await saying(page, 'List');
    const tree = await axTree(page);
    if (tree) {
      const list = tree.find((n) => n.role === 'list');
      check(list && list.name === 'List', 'the list is named');
      const items = tree.filter((n) => n.role === 'listitem');
      check(items.length === 42, `${items.length} list items`);
    }
    const ul = await page.evaluate(() => {
      const l = document.querySelector('#semantics ul');
      return l && { name: l.getAttribute('aria-label'), items: l.querySelectorAll(':scope > li > button').length };
    });
    expectSame(ul, { name: 'List', items: 42 }, 'the list\'s element');
    const titles = (await packText('titles.txt')).split('\n');
    const oneLine = (t) => t.replace(/#/g, ' ').replace(/ +/g, ' ').trim();
    expectSame(await saidButtons(page, tree), [...titles.slice(0, 42).map(oneLine), 'Menu'], 'the list');
    await controlsWhereDrawn(page);
    await audit(page, 'the list');
  } },
  { name: 'a hadith in Arabic with the tour\'s tip as a dialog, walked by a screen reader', async body({ page }) {
    await tap(page, 'btn_hadith05');
    await settledOn(page, 5);
    await onScreen(page, 'hadith');
    expectSame(await article(page), { ...hadith5.arabic, current: -1 }, 'the Arabic page');
    const tree = await axTree(page);
    if (tree) {
      const dialog = tree.find((n) => n.role === 'dialog');
      check(dialog && dialog.name === 'Loop', 'the tour\'s tip is a dialog named by its title');
      check(tree.some((n) => n.role === 'StaticText' && n.name.startsWith('When on, the recitation starts again')),
            'the tip\'s text');
    }
    const tip = await page.evaluate(() => {
      const d = document.querySelector('#semantics [role=dialog]');
      return d && { name: d.getAttribute('aria-label'), text: d.textContent };
    });
    check(tip && tip.name === 'Loop' && tip.text.includes('When on, the recitation starts again'),
          `the tour's tip as a dialog: ${JSON.stringify(tip)}`);
    expectSame(await saidButtons(page, tree), ['Next tip', ...idleBar.slice(0, 7), 'English translation (unavailable)',
                                               'List', 'Menu'], 'the bar under the tour');
    await saying(page, 'Loop: When on');
    await controlsWhereDrawn(page);
    await audit(page, 'a hadith with the tour');
    // Each tip's Next tip goes on, as a touch anywhere does, to the end of the tour.
    for (const title of ['Play', 'Previous', 'Next', 'Stop', 'Pause']) {
      await activate(page, 'Next tip');
      await page.waitForFunction((t) => {
        const d = document.querySelector('#semantics [role=dialog]');
        return d && d.getAttribute('aria-label') === t;
      }, { timeout: 5000 }, title);
    }
    await activate(page, 'Next tip');
    await until(page, (s) => s.state.tool_tip === 0, 'the tour done');
    await page.waitForFunction(() => !document.querySelector('#semantics [role=dialog]'), { timeout: 5000 });
  } },
  { name: 'a control activated while it is not active does nothing', async body({ page }) {
    await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
    const before = await shot(page);
    for (const name of ['Stop', 'Pause']) await activate(page, name);
    await sleep(300);
    const after = await shot(page);
    expectSame(after.state, before.state, 'the state');
    expectSame(after.elements, before.elements, 'the elements');
    check(!after.sound.playing, 'a sound plays');
  } },
  { name: 'reciting: play unavailable, pause offered, and said', async body({ page }) {
    await activate(page, 'Play');
    await saying(page, 'Hadith 5, reciting');
    await until(page, (s) => s.state.audio_playing === 1, 'the recitation');
    expectSame((await saidButtons(page, await axTree(page))).slice(0, 5),
               ['Play (unavailable)', 'Previous', 'Next', 'Stop', 'Pause'], 'the bar while reciting');
    await audit(page, 'reciting');
  } },
  { name: 'a looping segment: its paragraph marked, and said', async body({ page }) {
    await activate(page, 'Next');
    await saying(page, 'Segment 1 of 4, looping');
    await until(page, (s) => s.state.playing === 501, 'segment 1');
    await page.waitForFunction(() => !!document.querySelector('#semantics p[aria-current=true]'), { timeout: 5000 });
    expectSame((await article(page)).current, 0, 'the marked paragraph');
    const tree = await axTree(page);
    if (tree) {
      const mark = tree.find((n) => n.role === 'mark');
      check(mark, 'no mark in the accessibility tree');
      const text = tree[tree.indexOf(mark) + 1];
      check(text && text.name === hadith5.arabic.paragraphs[0], 'the mark holds the first segment\'s words');
    }
    const marked = await page.evaluate(() => [...document.querySelectorAll('#semantics p[aria-current=true] mark')]
      .map((m) => m.textContent));
    expectSame(marked, [hadith5.arabic.paragraphs[0]], 'the marked words');
    await audit(page, 'a looping segment');
    await activate(page, 'Stop');
    await saying(page, 'Stopped');
  } },
  { name: 'a favourite marked: pressed, and said', async body({ page }) {
    await activate(page, 'Add to fav.');
    await saying(page, 'Added to favourites');
    await page.waitForFunction(() => [...document.querySelectorAll('#semantics button')]
      .some((b) => b.textContent === 'Favourite' && b.getAttribute('aria-pressed') === 'true'), { timeout: 5000 });
    check((await saidButtons(page, await axTree(page))).includes('Favourite (pressed)'),
          'the favourite control is pressed');
  } },
  { name: 'the translation: the page in English', async body({ page }) {
    await activate(page, 'English translation');
    await saying(page, 'English');
    await page.waitForFunction(() => {
      const a = document.querySelector('#semantics article');
      return a && a.lang === 'en';
    }, { timeout: 5000 });
    expectSame(await article(page), { ...hadith5.translation, current: -1 }, 'the translation');
    const tree = await axTree(page);
    if (tree) check(tree.some((n) => n.role === 'heading' && n.name === hadith5.translation.heading), 'its heading');
    check((await saidButtons(page, tree)).includes('العربية Arabic text'), 'the way back to the Arabic');
    await audit(page, 'the translation');
  } },
  { name: 'the favourites screen: its heading and the favourite as a list of buttons', async body({ page }) {
    await activate(page, 'Menu');
    await onScreen(page, 'menu');
    await activate(page, 'Favourites');
    await onScreen(page, 'favourites');
    await saying(page, 'Favourites');
    const tree = await axTree(page);
    if (tree) {
      check(tree.some((n) => n.role === 'heading' && n.name === 'Favourites'), 'the heading');
      const list = tree.find((n) => n.role === 'list');
      check(list && list.name === 'Favourites', 'the list');
    }
    const shown = await page.evaluate(() => ({
      headings: [...document.querySelectorAll('#semantics h1, #semantics h2')].map((h) => h.textContent),
      list: document.querySelector('#semantics ul') && document.querySelector('#semantics ul').getAttribute('aria-label'),
    }));
    check(shown.headings.includes('Favourites') && shown.list === 'Favourites', `the screen's elements: ${JSON.stringify(shown)}`);
    expectSame(await saidButtons(page, tree), [hadith5Title, 'Quit', 'Menu'], 'the favourites screen');
    await controlsWhereDrawn(page);
    await audit(page, 'the favourites screen');
  } },
  { name: 'Tab, Enter and Space alone reach every screen and play a segment', async body({ page, browser, url }) {
    // A fresh page of the same browser, the tour done: nothing but keys from here on.
    const { page: keys } = await openPhone(browser, url);
    try {
      await onScreen(keys, 'menu');
      await focusOn(keys, 'Start');
      await focusOn(keys, 'Quit', 'Shift+Tab');
      await focusOn(keys, 'Start');
      await keys.keyboard.press('Enter');
      await onScreen(keys, 'list');
      // The focus went to the list button nearest Start: hadith 19's.
      await keys.waitForFunction(() => document.activeElement.dataset.activates === 'btn_hadith19', { timeout: 5000 });
      await keys.keyboard.press('Enter');
      await onScreen(keys, 'hadith');
      await settledOn(keys, 19);
      await focusOn(keys, 'Next');
      await keys.keyboard.press('Space');
      await saying(keys, 'Segment 1 of 10, looping');
      await until(keys, (s) => s.state.playing === 1901 && s.sound.playing, 'segment 1 looping');
      await focusOn(keys, 'List');
      await keys.keyboard.press('Enter');
      await onScreen(keys, 'list');
      for (const [button, screen] of [['Favourites', 'favourites'], ['Introduction', 'intro'], ['Contact', 'contact']]) {
        await focusOn(keys, 'Menu');
        await keys.keyboard.press('Enter');
        await onScreen(keys, 'menu');
        await focusOn(keys, button);
        await keys.keyboard.press('Enter');
        await onScreen(keys, screen);
        if (screen !== 'favourites') await audit(keys, `the ${screen} screen`);
      }
      const contact = await axTree(keys);
      check((await saidButtons(keys, contact)).join() === 'Our page,Menu', 'the contact screen\'s controls');
      if (contact) check(contact.some((n) => n.role === 'heading' && n.name === 'Contact'), 'the contact screen\'s heading');
      check(await keys.evaluate(() => [...document.querySelectorAll('#semantics h1, #semantics h2')]
        .some((h) => h.textContent === 'Contact')), 'the contact screen\'s heading element');
    } finally {
      await keys.close();
    }
  } },
], { site, nodeModules });
