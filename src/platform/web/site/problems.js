// The page's word to the user: a problem of the pack or the browser said
// once, in the console and in a box at the foot of the page; and a notice
// over the whole page when the app cannot start or has closed.
'use strict';

function createProblems({ box, notice, loading }) {
  const said = new Set();
  const list = [];
  return {
    // Every problem said, in order.
    list,
    report(line) {
      const text = line.startsWith('hadith-reader: ') ? line : 'hadith-reader: ' + line;
      if (said.has(text)) return;
      said.add(text);
      list.push(text);
      console.error(text);
      box.textContent += (box.textContent ? '\n' : '') + text;
      box.hidden = false;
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
  };
}
