// The user's input for the app: Pointer Events on the canvas as the touch
// (one finger or the mouse's left button; a second finger while one is down
// is ignored), the desktop's keys by the names the app gives them, the wheel
// in notches, and the browser's Back as the back key. `app` takes them:
// press(x, y), move(x, y), release(x, y) in logical coordinates, key(name,
// repeat) and back() (whether the app takes it), wheel(notches). `gesture()` is
// called inside the handler of each touch and key the app takes, where the
// browser allows sound to start.
'use strict';

function createInput({ canvas, logicalWidth, logicalHeight, app, gesture }) {
  let activePointer = null;
  function logical(e) {
    const r = canvas.getBoundingClientRect();
    return [((e.clientX - r.left) * logicalWidth) / r.width, ((e.clientY - r.top) * logicalHeight) / r.height];
  }
  canvas.addEventListener('pointerdown', (e) => {
    if (activePointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    e.preventDefault();
    activePointer = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    gesture();
    app.press(...logical(e));
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId === activePointer) app.move(...logical(e));
  });
  const end = (e) => {
    if (e.pointerId !== activePointer) return;
    activePointer = null;
    app.release(...logical(e));
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // The desktop's keys by the names the app gives them ("ArrowLeft" is
  // "left", " " is "space", Enter is "return", Shift+Tab "shift+tab"); a key
  // the app takes does nothing else.
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const named = { ' ': 'space', Enter: 'return' }[e.key] || e.key.toLowerCase().replace(/^arrow/, '');
    const name = e.key === 'Tab' && e.shiftKey ? 'shift+tab' : named;
    if (app.key(name, e.repeat)) {
      e.preventDefault();
      // A key is a gesture too: sound may start from it.
      gesture();
    }
  });
  // A wheel's notch is 100 px of scrolling in pixel mode, 3 lines in line mode.
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    const perNotch = e.deltaMode === WheelEvent.DOM_DELTA_LINE ? 3 : e.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : 100;
    app.wheel(-e.deltaY / perNotch);
  }, { passive: false });
  // The browser's Back is the app's back key: one history entry of our own
  // is kept on top, and taken again each time Back uses it up.
  history.pushState({ reader: true }, '');
  window.addEventListener('popstate', () => {
    if (app.back()) history.pushState({ reader: true }, '');
  });
}
