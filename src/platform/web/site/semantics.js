// The semantic layer: beside the canvas, ordinary HTML elements, visually
// hidden, that mirror the screen the app shows, for the browser's
// accessibility tree and so for screen readers, and for a reader's own text
// size and reader mode (its text is at the page's real size, 1rem). The app
// tells the tree (app::semantic_json) only after a step that changed it, as
// what changed when its shape is the same; each node lies where the app
// draws it (logical pixels scaled to the canvas's box), so a phone's touch
// exploration finds it. Activating a control (a screen reader's click) is
// `activate(kind)`: the app's tap on that kind's element, only while it is
// active. The polite live region says what changed. Lacks: the elements take
// no pointer events, so a sighted touch reaches the canvas; it has not been
// tried with a phone's screen reader, whose own hit testing of the tree it
// relies on.
'use strict';

function createSemantics({ root, live, logicalWidth, logicalHeight, activate }) {
  // The nodes shown, the index of each one's parent (-1 at the top) and the
  // element made for each, in the tree's order; `shape` the nodes' roles and
  // places in the tree, so that a change of states alone keeps the elements
  // (and a screen reader's place among them).
  let nodes = [];
  let parentOf = [];
  let shown = [];
  let shape = '';
  let focusedKey = null;
  let lastSaid = '';

  const tagOf = {
    heading: (n) => (n.depth === 0 ? 'h1' : 'h2'),
    text: () => 'p',
    button: () => 'button',
    list: () => 'ul',
    listitem: () => 'li',
    page: () => 'article',
    dialog: () => 'div',
  };
  const keyOf = (n) => `${n.depth}:${n.role}:${n.activates || ''}`;

  // The element's place in its parent's box, in percentages, so that a
  // resize of the canvas needs nothing of it.
  function placeOf(n, parent) {
    const p = parent || { x: 0, y: 0, w: logicalWidth, h: logicalHeight };
    const pct = (v, of) => (of > 0 ? (100 * v) / of : 0) + '%';
    return `left:${pct(n.x - p.x, p.w)};top:${pct(n.y - p.y, p.h)};width:${pct(n.w, p.w)};height:${pct(n.h, p.h)}`;
  }

  // What an element for the node is given: its place, its text (in a
  // <mark> while it is the current segment), its name, states and language.
  // It is kept on the element, so that nothing of the page is read back.
  function given(n, parent) {
    return {
      place: placeOf(n, parent),
      text: n.role === 'heading' || n.role === 'text' || n.role === 'button' ? n.name : null,
      current: !!n.current,
      'aria-label': n.role === 'list' || n.role === 'dialog' ? n.name : null,
      'aria-pressed': 'pressed' in n ? String(n.pressed) : null,
      'aria-disabled': n.unavailable ? 'true' : null,
      'aria-current': n.current ? 'true' : null,
      lang: n.language || null,
      dir: n.language && n.direction ? n.direction : null,
      'data-activates': n.activates || null,
    };
  }
  const attributesOf = (g) => Object.keys(g).filter((k) => k !== 'place' && k !== 'text' && k !== 'current');

  // Sets what differs from what the element was last given.
  function apply(el, n, parent) {
    const was = el.said, now = given(n, parent);
    if (was.place !== now.place) el.style.cssText = now.place;
    if (now.text !== null && (was.text !== now.text || was.current !== now.current)) {
      el.textContent = now.current ? '' : now.text;
      if (now.current) el.appendChild(document.createElement('mark')).textContent = now.text;
    }
    for (const name of attributesOf(now)) {
      const value = now[name];
      if (was[name] === value) continue;
      if (value === null) el.removeAttribute(name);
      else el.setAttribute(name, value);
    }
    el.said = now;
  }

  const escaped = (text) => text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

  // The elements for a tree of another shape, written as one piece of HTML
  // and parsed at once, apart from the page (far cheaper than making them one
  // by one): what to put into the layer.
  function build() {
    for (const el of shown) el.remove();
    const html = [], open = [], gifts = [];
    nodes.forEach((n, i) => {
      while (open.length > n.depth) html.push(`</${open.pop()}>`);
      const tag = tagOf[n.role] ? tagOf[n.role](n) : 'div';
      const g = given(n, nodes[parentOf[i]]);
      gifts.push(g);
      let attributes = ` data-i="${i}" style="${g.place}"`;
      if (n.role === 'dialog') attributes += ' role="dialog"';
      // The app's own Tab moves the focus; the layer follows it.
      if (n.role === 'button') attributes += ' type="button" tabindex="-1"';
      for (const name of attributesOf(g)) if (g[name] !== null) attributes += ` ${name}="${escaped(g[name])}"`;
      const text = g.text === null ? '' : g.current ? `<mark>${escaped(g.text)}</mark>` : escaped(g.text);
      html.push(`<${tag}${attributes}>${text}`);
      open.push(tag);
    });
    while (open.length) html.push(`</${open.pop()}>`);
    const template = document.createElement('template');
    template.innerHTML = html.join('');
    shown = [...template.content.querySelectorAll('[data-i]')];
    shown.forEach((el, i) => { el.said = gifts[i]; });
    return template.content;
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
    // The tree the app told, as JSON.
    show(json) {
      const tree = JSON.parse(json);
      if (document.documentElement.lang !== tree.language) document.documentElement.lang = tree.language || '';
      if (root.dir !== tree.direction) root.dir = tree.direction || 'ltr';
      if (root.dataset.screen !== tree.screen) root.dataset.screen = tree.screen;
      // A tree of the shape shown comes as the changed fields of its nodes
      // only: those nodes, and the children of one that moved, are given again.
      let made = null, again;
      if (tree.nodes) {
        nodes = tree.nodes;
        parentOf = [];
        const open = [];
        nodes.forEach((n, i) => {
          open.length = n.depth;
          parentOf[i] = n.depth > 0 ? open[n.depth - 1] : -1;
          open[n.depth] = i;
        });
        const newShape = nodes.map(keyOf).join('|');
        if (newShape !== shape) made = build();
        again = made ? [] : nodes.map((n, i) => i);
        shape = newShape;
      } else {
        const changed = new Set();
        for (const { index, ...fields } of tree.changed || []) {
          if (index >= nodes.length) continue;
          Object.assign(nodes[index], fields);
          changed.add(index);
        }
        again = nodes.map((n, i) => i).filter((i) => changed.has(i) || changed.has(parentOf[i]));
      }
      for (const i of again) apply(shown[i], nodes[i], nodes[parentOf[i]]);
      if (made) root.appendChild(made);
      const focusedAt = nodes.findIndex((n) => n.focused);
      const focused = focusedAt >= 0 ? shown[focusedAt] : null;
      const key = focused ? focused.dataset.activates : null;
      if (focused && key !== focusedKey) focused.focus({ preventScroll: true });
      focusedKey = key;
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
