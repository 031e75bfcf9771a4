// The semantic layer: beside the canvas, ordinary HTML elements, visually
// hidden, that mirror the screen the app shows, for the browser's
// accessibility tree and so for screen readers, and for a reader's own text
// size and reader mode (its text is at the page's real size, 1rem). The app
// tells the tree (app::semantic_json) only after a step that changed it;
// each node lies where the app draws it (logical pixels scaled to the
// canvas's box), so a phone's touch exploration finds it. Activating a
// control (a screen reader's click) is `activate(kind)`: the app's tap on
// that kind's element, only while it is active. The polite live region says
// what changed. Lacks: the elements take no pointer events, so a sighted
// touch reaches the canvas; it has not been tried with a phone's screen
// reader, whose own hit testing of the tree it relies on.
'use strict';

function createSemantics({ root, live, logicalWidth, logicalHeight, activate }) {
  // The elements made for the nodes shown, in the tree's order; `shape` the
  // nodes' roles and places in the tree, so that a change of states alone
  // keeps the elements (and a screen reader's place among them).
  let shape = '';
  let shown = [];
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

  function keyOf(n) {
    return `${n.depth}:${n.role}:${n.activates || ''}`;
  }

  // Places the element in its parent's box, in percentages, so that a
  // resize of the canvas needs nothing of it.
  function place(el, n, parent) {
    const p = parent || { x: 0, y: 0, w: logicalWidth, h: logicalHeight };
    const pct = (v, of) => (of > 0 ? (100 * v) / of : 0) + '%';
    el.style.left = pct(n.x - p.x, p.w);
    el.style.top = pct(n.y - p.y, p.h);
    el.style.width = pct(n.w, p.w);
    el.style.height = pct(n.h, p.h);
  }

  function make(n) {
    const el = document.createElement(tagOf[n.role] ? tagOf[n.role](n) : 'div');
    if (n.role === 'dialog') el.setAttribute('role', 'dialog');
    if (n.role === 'button') {
      el.type = 'button';
      // The app's own Tab moves the focus; the layer follows it.
      el.tabIndex = -1;
      el.addEventListener('click', (e) => {
        e.preventDefault();
        if (el.dataset.activates) activate(el.dataset.activates);
      });
      // Enter and Space reach the app as keys (input.js); the button's own
      // click for them would press the control a second time.
      for (const type of ['keydown', 'keyup']) {
        el.addEventListener(type, (e) => { if (e.key === 'Enter' || e.key === ' ') e.preventDefault(); });
      }
    }
    return el;
  }

  // Names, states, language and place of an element made for the node.
  function apply(el, n, parent) {
    place(el, n, parent);
    const label = n.role === 'list' || n.role === 'dialog';
    if (label) el.setAttribute('aria-label', n.name);
    if (n.role === 'heading' || n.role === 'text' || n.role === 'button') {
      const inner = n.current ? el.querySelector('mark') : el;
      if (n.current && !inner) {
        el.textContent = '';
        const mark = document.createElement('mark');
        mark.textContent = n.name;
        el.appendChild(mark);
      } else if (!n.current && el.querySelector('mark')) {
        el.textContent = n.name;
      } else if (inner.textContent !== n.name) {
        inner.textContent = n.name;
      }
    }
    const states = [
      ['aria-pressed', 'pressed' in n ? String(n.pressed) : null],
      ['aria-disabled', n.unavailable ? 'true' : null],
      ['aria-current', n.current ? 'true' : null],
      ['lang', n.language || null],
      ['dir', n.direction && n.language ? n.direction : null],
    ];
    for (const [attribute, value] of states) {
      if (value === null) el.removeAttribute(attribute);
      else if (el.getAttribute(attribute) !== value) el.setAttribute(attribute, value);
    }
    if (n.activates) el.dataset.activates = n.activates;
  }

  function build(nodes) {
    for (const el of shown) el.remove();
    shown = [];
    const parents = [];
    for (const n of nodes) {
      parents.length = n.depth;
      const el = make(n);
      (parents[n.depth - 1] || root).appendChild(el);
      shown.push(el);
      parents[n.depth] = el;
    }
  }

  return {
    // The tree the app told, as JSON.
    show(json) {
      const tree = JSON.parse(json);
      document.documentElement.lang = tree.language || '';
      root.dir = tree.direction || 'ltr';
      root.dataset.screen = tree.screen;
      const nodes = tree.nodes || [];
      const newShape = nodes.map(keyOf).join('|');
      if (newShape !== shape) {
        build(nodes);
        shape = newShape;
      }
      const parents = [];
      let focused = null;
      nodes.forEach((n, i) => {
        parents.length = n.depth;
        apply(shown[i], n, parents[n.depth - 1]);
        parents[n.depth] = n;
        if (n.focused) focused = shown[i];
      });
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
