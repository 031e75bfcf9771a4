// The page's own fetches of the site's files: a file's bytes or text, failing
// with a line that names it when the server does not give it, and a script
// added to the page.
'use strict';

async function fetchOk(url, as) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`.trim());
  return as === 'text' ? response.text() : response.arrayBuffer();
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error(`${src} cannot be loaded`));
    document.head.appendChild(s);
  });
}
