// The semantic layer: beside the canvas, ordinary HTML elements, visually
// hidden, that mirror the screen the app shows, for the browser's
// accessibility tree and so for screen readers, and for a reader's own text
// size and reader mode (its text is at the page's real size, 1rem). The app
// tells the tree (app::semantic_json) only after a step that changed it, as
// what changed when its shape is the same; each node lies where the app
// draws it (logical pixels scaled to the canvas's box), so a phone's touch
// exploration finds it. Each screen's elements are kept when it is left (a
// few screens), so that coming back changes only what differs. Activating a
// control (a screen reader's click) is `activate(kind)`: the app's tap on
// that kind's element, only while it is active. The polite live region says
// what changed. Lacks: the elements take no pointer events, so a sighted
// touch reaches the canvas; it has not been tried with a phone's screen
// reader, whose own hit testing of the tree it relies on.
'use strict';

function createSemantics({ root, live, logicalWidth, logicalHeight, activate, removals = null, shown = null }) {
  // Every screen the app has (menu, favourites, list, hadith, intro,
  // contact) is kept; past that the one shown longest ago is dropped.
  const keptScreens = 6;
  // Each kept screen by name, the one shown last at the end: its box (the
  // element that holds its elements), its nodes as told, the index of each
  // one's parent (-1 at the top) and the element made for each.
  const screens = new Map();
  let current = null;
  // Elements that went (a left screen's box, a node no longer shown),
  // hidden at once and taken out of the page by a task after this one: the
  // layer is told in an animation frame's callback, after which the browser
  // renders the frame, dropping their boxes, where taking them out at once
  // would drop them then and there (far the dearer of the two here). With
  // `removals`, how long each taking out took is kept there (ms); with
  // `shown`, each tree shown and how long it took: { ms, json }.
  const leaving = new Set();
  let leavingAsked = false;
  function leave(el) {
    el.hidden = true;
    leaving.add(el);
    if (leavingAsked) return;
    leavingAsked = true;
    setTimeout(() => {
      const start = removals ? performance.now() : 0;
      leavingAsked = false;
      for (const gone of leaving) gone.remove();
      leaving.clear();
      if (removals) removals.push(performance.now() - start);
    });
  }
  function stay(el) {
    leaving.delete(el);
    el.hidden = false;
  }
  let focusedElement = null;
  let lastSaid = '';
  // The tree's language, direction and screen as last set on the page (nothing of the page is read back).
  let shownAs = {};
  // New elements are parsed here, an element of the page's own document
  // (parsing in a template's costs its elements' adoption later: three times as much).
  const scratch = document.createElement('div');

  const tagOf = {
    heading: (n) => (n.depth === 0 ? 'h1' : 'h2'),
    text: () => 'p',
    button: () => 'button',
    list: () => 'ul',
    listitem: () => 'li',
    page: () => 'article',
    dialog: () => 'div',
  };

  function parentsOf(nodes) {
    const parentOf = [], open = [];
    nodes.forEach((n, i) => {
      open.length = n.depth;
      parentOf[i] = n.depth > 0 ? open[n.depth - 1] : -1;
      open[n.depth] = i;
    });
    return parentOf;
  }

  // The element's place in its parent's box, as the app tells a node's (in
  // logical pixels within its parent's), in percentages, so that a resize of
  // the canvas needs nothing of it.
  function placeOf(n, parent) {
    const p = parent || { w: logicalWidth, h: logicalHeight };
    const pct = (v, of) => (of > 0 ? (100 * v) / of : 0) + '%';
    return `left:${pct(n.x, p.w)};top:${pct(n.y, p.h)};width:${pct(n.w, p.w)};height:${pct(n.h, p.h)}`;
  }
  const hasText = (n) => n.role === 'heading' || n.role === 'text' || n.role === 'button';
  const attribute = (name) => (el, value) => (value === null ? el.removeAttribute(name) : el.setAttribute(name, value));

  // What an element is given, facet by facet: each from its node (and the
  // parent's place), with the node's fields it reads, and how it is set. An
  // element is given again only the facets whose fields changed; what it was
  // given is kept on it, so that nothing of the page is read back.
  const facets = {
    place: { fields: ['x', 'y', 'w', 'h'], of: placeOf, set: (el, value) => { el.style.cssText = value; } },
    // Its text, in a <mark> while it is the current segment.
    text: {
      fields: ['name', 'current'],
      of: (n) => (hasText(n) ? (n.current ? '<mark>' : '') + n.name : null),
      set(el, value, n) {
        el.textContent = n.current ? '' : n.name;
        if (n.current) el.appendChild(document.createElement('mark')).textContent = n.name;
      },
    },
    'aria-label': { fields: ['name'], of: (n) => (n.role === 'list' || n.role === 'dialog' ? n.name : null) },
    // A control that is no longer a toggle is told `pressed: null`.
    'aria-pressed': { fields: ['pressed'], of: (n) => (typeof n.pressed === 'boolean' ? String(n.pressed) : null) },
    'aria-disabled': { fields: ['unavailable'], of: (n) => (n.unavailable ? 'true' : null) },
    'aria-current': { fields: ['current'], of: (n) => (n.current ? 'true' : null) },
    lang: { fields: ['language'], of: (n) => n.language || null },
    dir: { fields: ['language', 'direction'], of: (n) => (n.language && n.direction ? n.direction : null) },
    'data-activates': { fields: ['activates'], of: (n) => n.activates || null },
  };
  const facetNames = Object.keys(facets);
  const attributeNames = facetNames.filter((name) => name !== 'place' && name !== 'text');
  for (const name of attributeNames) facets[name].set = attribute(name);
  // The facets each field of a node is read by.
  const facetsOf = {};
  for (const name of facetNames) for (const field of facets[name].fields) (facetsOf[field] ||= []).push(name);
  const facetsOfFields = (fields) => [...new Set(Object.keys(fields).flatMap((field) => facetsOf[field] || []))];

  // Gives the element the facets named (all of them by default) where they differ from what it has.
  function apply(el, n, parent, names = facetNames) {
    for (const name of names) {
      const value = facets[name].of(n, parent);
      if (el.said[name] === value) continue;
      facets[name].set(el, value, n);
      el.said[name] = value;
    }
  }

  const escaped = (text) => text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

  // What a new element for node `n` is given, facet by facet.
  function giftsOf(n, parent) {
    const g = {};
    for (const name of facetNames) g[name] = facets[name].of(n, parent);
    return g;
  }
  // The attributes a new element has whatever its node says.
  const fixedAttributes = {
    // The app's own Tab moves the focus; the layer follows it.
    button: [['type', 'button'], ['tabindex', '-1']],
    dialog: [['role', 'dialog']],
  };

  // New elements for the nodes at `indices`, without their children, each
  // given what its node says. A few are made one by one; more are written as
  // one piece of HTML and parsed at once (far cheaper for a screen's worth,
  // where the parser's own start costs more than a few elements).
  const madeOneByOne = 8;
  function make(nodes, parentOf, indices) {
    const tags = indices.map((i) => (tagOf[nodes[i].role] ? tagOf[nodes[i].role](nodes[i]) : 'div'));
    const gifts = indices.map((i) => giftsOf(nodes[i], nodes[parentOf[i]]));
    let made;
    if (indices.length <= madeOneByOne) {
      made = indices.map((i, k) => {
        const el = document.createElement(tags[k]), n = nodes[i], g = gifts[k];
        el.style.cssText = g.place;
        for (const [name, value] of fixedAttributes[n.role] || []) el.setAttribute(name, value);
        for (const name of attributeNames) if (g[name] !== null) el.setAttribute(name, g[name]);
        if (g.text !== null) facets.text.set(el, g.text, n);
        return el;
      });
    } else {
      const html = indices.map((i, k) => {
        const n = nodes[i], g = gifts[k];
        let attributes = ` style="${g.place}"`;
        for (const [name, value] of fixedAttributes[n.role] || []) attributes += ` ${name}="${value}"`;
        for (const name of attributeNames) if (g[name] !== null) attributes += ` ${name}="${escaped(g[name])}"`;
        const text = g.text === null ? '' : n.current ? `<mark>${escaped(n.name)}</mark>` : escaped(n.name);
        return `<${tags[k]}${attributes}>${text}</${tags[k]}>`;
      });
      scratch.innerHTML = html.join('');
      made = [...scratch.children];
    }
    made.forEach((el, k) => { el.said = gifts[k]; });
    return made;
  }

  // A tree of another shape put into a screen's box. A node told as
  // {was: K, ...what changed} continues node K of the screen's last tree and
  // keeps its element, given again what changed (and its place, when its
  // parent's changed); the others get new ones; the kept elements no node
  // continues go.
  function fill(s, told) {
    const keptAt = told.map((t) => ('was' in t ? t.was : -1));
    const nodes = told.map(({ was, ...fields }) => (was === undefined ? fields : Object.assign(s.nodes[was], fields)));
    const parentOf = parentsOf(nodes);
    const elements = [], fresh = [];
    nodes.forEach((n, i) => {
      if (keptAt[i] >= 0) elements[i] = s.elements[keptAt[i]];
      else fresh.push(i);
    });
    // What no node continues goes, each at its highest: under a parent that stays.
    const taken = new Set(keptAt);
    s.elements.forEach((el, i) => {
      if (!taken.has(i) && (s.parentOf[i] < 0 || taken.has(s.parentOf[i]))) leave(el);
    });
    if (fresh.length) make(nodes, parentOf, fresh).forEach((el, k) => { elements[fresh[k]] = el; });
    place(s.box, nodes, parentOf, elements, keptAt);
    const moved = new Set();
    nodes.forEach((n, i) => {
      if (keptAt[i] < 0) return;
      const { was, ...fields } = told[i];
      const names = facetsOfFields(fields);
      if (moved.has(parentOf[i]) && !names.includes('place')) names.push('place');
      if (names.includes('place')) moved.add(i);
      if (names.length) apply(elements[i], n, nodes[parentOf[i]], names);
    });
    Object.assign(s, { nodes, parentOf, elements });
  }

  // Each element in its parent, in the nodes' order. While the kept ones
  // keep their order (under each parent, their indices rising), a new one
  // goes before the next kept one and nothing of the page is read; else
  // each is put after the one before it, those in their place left.
  function place(box, nodes, parentOf, elements, keptAt) {
    const lastKept = new Map();
    const inOrder = nodes.every((n, i) => {
      if (keptAt[i] < 0) return true;
      const before = lastKept.has(parentOf[i]) ? lastKept.get(parentOf[i]) : -1;
      lastKept.set(parentOf[i], keptAt[i]);
      return keptAt[i] > before;
    });
    const parentEl = (p) => (p < 0 ? box : elements[p]);
    if (inOrder) {
      // From the last: the node after each under its parent is in place.
      const next = new Map();
      for (let i = nodes.length - 1; i >= 0; --i) {
        if (keptAt[i] < 0) parentEl(parentOf[i]).insertBefore(elements[i], next.get(parentOf[i]) || null);
        next.set(parentOf[i], elements[i]);
      }
      return;
    }
    const last = new Map();
    nodes.forEach((n, i) => {
      const p = parentOf[i];
      const before = last.get(p) || null;
      let at = before ? before.nextElementSibling : parentEl(p).firstElementChild;
      while (at && leaving.has(at)) at = at.nextElementSibling;
      if (at !== elements[i]) parentEl(p).insertBefore(elements[i], at);
      last.set(p, elements[i]);
    });
  }

  // The fields that changed of a screen's nodes: what they are read by is
  // given again, and the place of the children of one that moved.
  function change(s, changed) {
    const named = new Map();
    for (const { index, ...fields } of changed || []) {
      if (index >= s.nodes.length) continue;
      Object.assign(s.nodes[index], fields);
      named.set(index, facetsOfFields(fields));
    }
    const moved = new Set();
    s.nodes.forEach((n, i) => {
      const names = named.get(i) || [];
      if (moved.has(s.parentOf[i]) && !names.includes('place')) names.push('place');
      if (!names.length) return;
      if (names.includes('place')) moved.add(i);
      apply(s.elements[i], n, s.nodes[s.parentOf[i]], names);
    });
  }

  function screenNamed(name) {
    let s = screens.get(name);
    if (s) screens.delete(name);
    else {
      const box = document.createElement('div');
      box.className = 'screen';
      s = { box, nodes: [], parentOf: [], elements: [] };
    }
    screens.set(name, s);
    for (const [other, kept] of screens) {
      if (screens.size <= keptScreens) break;
      screens.delete(other);
      kept.box.remove();
    }
    return s;
  }

  // The screen shown: the one left goes (kept, out of the page), and the
  // one shown comes first, before any left still hidden there, so that the
  // page holds the elements of the screen shown.
  function showScreen(s) {
    if (current === s) return;
    if (current) leave(current.box);
    stay(s.box);
    if (live.nextElementSibling !== s.box) root.insertBefore(s.box, live.nextElementSibling);
    current = s;
  }

  // The tree the app told, as JSON: whole, or what changed since the
  // screen's last tree. False for what changed of a screen not kept here
  // (or dropped): the app then tells it whole.
  function showTree(json) {
    const tree = JSON.parse(json);
    const fromKept = !tree.nodes || tree.nodes.some((t) => 'was' in t);
    if (fromKept && !screens.has(tree.screen)) return false;
    if (shownAs.language !== tree.language) document.documentElement.lang = tree.language || '';
    if (shownAs.direction !== tree.direction) root.dir = tree.direction || 'ltr';
    if (shownAs.screen !== tree.screen) root.dataset.screen = tree.screen;
    shownAs = { language: tree.language, direction: tree.direction, screen: tree.screen };
    const s = screenNamed(tree.screen);
    if (tree.nodes) fill(s, tree.nodes);
    else change(s, tree.changed);
    showScreen(s);
    const focused = s.elements[s.nodes.findIndex((n) => n.focused)] || null;
    if (focused && focused !== focusedElement) focused.focus({ preventScroll: true });
    focusedElement = focused;
    return true;
  }

  // A screen reader's click on a control is the app's tap on it.
  root.addEventListener('click', (e) => {
    const button = e.target.closest && e.target.closest('button[data-activates]');
    if (!button) return;
    e.preventDefault();
    activate(button.dataset.activates);
  });
  // Enter and Space reach the app as keys (input.js); a focused button's own
  // click for them would press the control a second time.
  for (const type of ['keydown', 'keyup']) {
    root.addEventListener(type, (e) => {
      if ((e.key === 'Enter' || e.key === ' ') && e.target.closest && e.target.closest('button')) e.preventDefault();
    });
  }

  return {
    // The tree the app told, as JSON (showTree).
    show(json) {
      const start = shown ? performance.now() : 0;
      const taken = showTree(json);
      if (shown) shown.push({ ms: performance.now() - start, json });
      return taken;
    },
    // Said by the polite live region; the same words again are said again.
    say(text) {
      const words = text === lastSaid ? text + '\u00a0' : text;
      live.textContent = words;
      lastSaid = words;
    },
    // Over the canvas, in its box (CSS pixels of the page).
    layout(left, top, width, height) {
      Object.assign(root.style, { left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px' });
    },
  };
}
