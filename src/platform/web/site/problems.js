// The page's word to the user: a problem of the pack or the browser said
// once, in the console and in a box at the foot of the page, below the
// canvas (the page fits the canvas above it, so that it never covers the
// app's controls), which its button hides until a new problem comes; and a
// notice over the whole page when the app cannot start or has closed.
'use strict';

// `resized()` is called when the box's height changed (shown, grown, hidden).
function createProblems({ box, notice, loading, resized }) {
  const said = new Set();
  const list = [];
  const lines = box.querySelector('pre');
  let height = 0;
  const follow = () => {
    const now = box.hidden ? 0 : box.offsetHeight;
    if (now === height) return;
    height = now;
    resized();
  };
  box.querySelector('button').addEventListener('click', () => {
    box.hidden = true;
    follow();
  });
  return {
    // Every problem said, in order.
    list,
    // The height the box takes at the foot of the page, in CSS pixels.
    height: () => height,
    report(line) {
      const text = line.startsWith('hadith-reader: ') ? line : 'hadith-reader: ' + line;
      if (said.has(text)) return;
      said.add(text);
      list.push(text);
      console.error(text);
      // A line added, never the text so far written again.
      lines.appendChild(document.createTextNode((list.length > 1 ? '\n' : '') + text));
      box.hidden = false;
      follow();
    },
    // A notice in place of the app, with a button when `button` names one.
    showNotice(text, button, action) {
      notice.textContent = '';
      const p = document.createElement('p');
      p.textContent = text;
      notice.appendChild(p);
      if (button) {
        const b = document.createElement('button');
        b.textContent = button;
        b.addEventListener('click', action);
        notice.appendChild(b);
      }
      notice.hidden = false;
      loading.hidden = true;
    },
    hideNotice() {
      notice.hidden = true;
    },
  };
}
