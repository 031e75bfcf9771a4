// The browser engines the tests drive, chosen by name: `--engine=NAME` on the
// command line (taken off process.argv) or HADITH_BROWSER, else Chromium.
// Each engine's launch gives a browser with the same calls (newPage,
// newWindow, newContext, defaultContext, processIds, close; a context's
// newPage, newWindow, close) and pages with the same calls
// (evaluate, preload, emulate, goto, reload, back, waitForFunction,
// touchscreen, keyboard, click, canvasPixels, screenshot, pageErrors,
// consoleMessages, bringToFront, close).
export const engines = ['chromium', 'firefox', 'webkit'];

function chosen() {
  const at = process.argv.findIndex((a) => a.startsWith('--engine='));
  const name = at >= 0 ? process.argv.splice(at, 1)[0].slice('--engine='.length) : process.env.HADITH_BROWSER || 'chromium';
  if (!engines.includes(name)) {
    console.error(`unknown browser engine "${name}": one of ${engines.join(', ')}`);
    process.exit(2);
  }
  return name;
}

export const engine = chosen();

// Options every engine takes: `hosts`, names resolved to this machine;
// `gestureAutoplay`, sound allowed only from a user's gesture, as on a phone;
// `env`, added to the browser's environment. Chromium's alone: `gpu`, `args`;
// WebKit's alone: `compositing` (./webkit.mjs).
export async function launchEngine(name, nodeModules, options = {}) {
  const { launch } = await import(`./${name}.mjs`);
  return launch(nodeModules, options);
}
