// The user's input for the app: Pointer Events on the canvas as the touch
// (one finger or the mouse's left button; a second finger while one is down
// is ignored), the desktop's keys by the names the app gives them, the wheel
// in notches, and the browser's Back as the back key. `app` takes them:
// press(x, y), move(x, y), release(x, y) in logical coordinates, key(name,
// repeat) and back() (whether the app takes it), wheel(notches). `gesture()` is
// called inside the handlers of each touch (its start and its end: a finger's
// pointerdown carries no user activation in every engine, its pointerup,
// touchend and click do) and of each key the app takes, where the browser
// allows sound to start.
'use strict';

// The browser's Back is the app's back key: it takes a history entry of our
// own each time. Safari's engine passes over entries a page pushed without a
// user's interaction in the seconds before, and Back then leaves the page;
// so a few entries are kept ahead, pushed inside a touch's or a key's own
// handler, and Back uses one up; when none is left, one is pushed at once,
// which the other engines honour.
function createHistoryKeeper(back) {
  const ahead = 4;
  const depthOf = (state) => (state && state.reader ? state.depth || 1 : 0);
  let depth = depthOf(history.state);
  const push = () => history.pushState({ reader: true, depth: ++depth }, '');
  if (depth === 0) push();
  window.addEventListener('popstate', (e) => {
    depth = depthOf(e.state);
    if (!back()) {
      // The app has closed: the entries left go, so that the next Back leaves the page.
      if (depth > 0) history.go(-depth);
      return;
    }
    if (depth === 0) push();
  });
  return {
    // Inside a gesture's handler: the entries topped up.
    gesture() {
      while (depth < ahead) push();
    },
  };
}

function createInput({ canvas, logicalWidth, logicalHeight, app, gesture }) {
  let activePointer = null;
  const entries = createHistoryKeeper(() => app.back());
  const interacted = () => {
    entries.gesture();
    gesture();
  };
  function logical(e) {
    const r = canvas.getBoundingClientRect();
    return [((e.clientX - r.left) * logicalWidth) / r.width, ((e.clientY - r.top) * logicalHeight) / r.height];
  }
  canvas.addEventListener('pointerdown', (e) => {
    if (activePointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    e.preventDefault();
    activePointer = e.pointerId;
    // A pointer the browser no longer has (or an event a script made) cannot be captured: the touch goes on.
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch (error) { /* no capture */ }
    interacted();
    app.press(...logical(e));
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId === activePointer) app.move(...logical(e));
  });
  const end = (e) => {
    if (e.pointerId !== activePointer) return;
    activePointer = null;
    if (e.type === 'pointerup') interacted();
    app.release(...logical(e));
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
  // Where an engine gives a touch's activation later still.
  canvas.addEventListener('touchend', interacted);
  canvas.addEventListener('click', interacted);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // The desktop's keys by the names the app gives them ("ArrowLeft" is
  // "left", " " is "space", Enter is "return", Shift+Tab "shift+tab"); a key
  // the app takes does nothing else.
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    // WebKitGTK names Shift+Tab's key (GTK's ISO_Left_Tab) "Unidentified"; its code is still Tab's.
    const key = e.key === 'Unidentified' && e.code === 'Tab' ? 'Tab' : e.key;
    const named = { ' ': 'space', Enter: 'return' }[key] || key.toLowerCase().replace(/^arrow/, '');
    const name = key === 'Tab' && e.shiftKey ? 'shift+tab' : named;
    if (app.key(name, e.repeat)) {
      e.preventDefault();
      // A key is a gesture too: sound may start from it.
      interacted();
    }
  });
  // A wheel's notch is 100 px of scrolling in pixel mode, 3 lines in line mode.
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    const perNotch = e.deltaMode === WheelEvent.DOM_DELTA_LINE ? 3 : e.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : 100;
    app.wheel(-e.deltaY / perNotch);
  }, { passive: false });
}
