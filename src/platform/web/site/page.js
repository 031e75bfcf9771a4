// The page around the app: it loads what the first frame needs (the pack's
// index and text files, the app itself, the first screen's images) with a
// progress bar, and only then what the first screen does not draw (the
// fonts, the sound forms' probe, the offline copy); it sizes
// the canvas, and puts the page's services together for the app, which calls
// them through browser_library.js: drawing (canvas_drawer.js or
// webgl_drawer.js), images (images.js), sound (sound.js), the settings
// (settings.js), input (input.js), the run of its steps (run.js), the offline
// copy (offline.js), the media session (media.js), the system (system.js)
// and the semantic layer for screen readers (semantics.js).
'use strict';

const hadithPage = (() => {
  const logicalWidth = 720, logicalHeight = 1280;
  const packUrl = 'pack/';
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const loading = document.getElementById('loading');
  const progressBar = document.querySelector('#progress div');
  const problemsBox = createProblems({
    box: document.getElementById('problems'), notice: document.getElementById('notice'), loading,
    resized: () => layout() });
  const { list: problems, report, showNotice } = problemsBox;

  let module = null;
  const scripted = query.has('script');
  let framesDrawn = 0;
  let appRuns;
  const running = new Promise((resolve) => { appRuns = resolve; });
  let scale = 1;
  let quitCalled = false;
  let pendingInFrame = 0;
  let firstScreenShown = false;
  // A page opened with ?bench keeps how long each animation frame's steps
  // took, when each frame was drawn with how much of it was still on its
  // way (images, and text lines before their font), how long the
  // semantic layer took to take out what went, after a frame, and each tree
  // it was told with how long the page took to put it into its elements.
  const ticks = query.has('bench') ? [] : null;
  const frames = query.has('bench') ? [] : null;
  const semanticsRemovals = query.has('bench') ? [] : null;
  const semanticsShown = query.has('bench') ? [] : null;

  // Drawing on a 2D canvas or with WebGL (webgl_drawer.js), as the page's
  // ?renderer=2d or ?renderer=webgl asks; the 2D canvas by default, which
  // measured the faster (bench/README.md). A browser without WebGL gets the 2D canvas.
  const drawer = (query.get('renderer') === 'webgl' && typeof createWebGLDrawer === 'function'
    ? createWebGLDrawer(canvas, redraw) : null) || createCanvasDrawer(canvas);

  const run = createRun({
    tick: (now, pace) => module._web_tick(now, pace),
    drawn: () => framesDrawn,
    arriving: () => images.arriving(),
    // The settings stored first, then the semantic layer told what the tick changed.
    after: () => {
      settings.store(module.FS);
      module._web_semantics_after_tick();
    },
    // The app ended: the notice names the last problem said. A network
    // failure is said only a moment after it (fetches.js), and is why the
    // app said what it said then: the notice waits for it.
    ended: () => {
      if (quitCalled) return;
      const say = () => showNotice('Hadith Reader could not start: ' + (problems[problems.length - 1] || 'see the console'));
      if (pageFetches.waiting > 0) setTimeout(say, networkFailureWaitMs + 100);
      else say();
    },
    ticks,
  });
  const wake = () => run.wake();
  const live = () => module !== null && !run.stopped();

  // Calls the app's exported function `name` with `args`: each string goes
  // as its UTF-8 bytes copied into the app's heap and their count (a copy on
  // the stack, as the runtime's own call makes it, overflows it for a large
  // text), freed after the call; a lone half of a UTF-16 pair goes as U+FFFD.
  // A Uint8Array goes the same way, as its bytes and their count.
  // Gives a number, or the string the app returns when `returns` is 'string'.
  const utf8 = new TextEncoder();
  function callApp(name, returns, ...args) {
    const copies = [];
    try {
      const values = [];
      for (const arg of args) {
        if (typeof arg !== 'string' && !(arg instanceof Uint8Array)) {
          values.push(arg);
          continue;
        }
        const bytes = typeof arg === 'string' ? utf8.encode(arg) : arg;
        const at = module._malloc(Math.max(1, bytes.length));
        if (!at) throw new Error(`the app has no room for a text of ${bytes.length} bytes`);
        copies.push(at);
        module.HEAPU8.set(bytes, at);
        values.push(at, bytes.length);
      }
      const result = module['_' + name](...values);
      return returns === 'string' ? module.UTF8ToString(result) : result;
    } finally {
      for (const at of copies) module._free(at);
    }
  }

  // The app holds each image to the size it laid it out for and to its role's limit.
  const images = createImages({
    packUrl, drawer, report, arrived: wake,
    fits: {
      header: (name, bytes) =>
        callApp('web_image_header', 'number', name, bytes),
      decoded: (name, width, height) =>
        callApp('web_image_decoded', 'number', name, width, height) === 1,
    },
  });
  // The media session's state said again whenever the media element plays or pauses (below).
  const sound = createSound({ packUrl, report, presenceChanged: () => media.keep() });
  const settings = createSettings({
    report,
    merge: (base, made, text) => callApp('web_merge_settings', 'string', base, made, text),
  });
  const offline = createOffline();
  const system = createSystem();
  const media = createMediaSession({
    control(action) {
      if (live() && callApp('web_media_control', 'number', action)) wake();
    },
  });

  const semantics = createSemantics({
    root: document.getElementById('semantics'),
    live: document.getElementById('said'),
    logicalWidth, logicalHeight,
    removals: semanticsRemovals,
    shown: semanticsShown,
    activate(kind) {
      if (!live()) return;
      callApp('web_activate', 'number', kind);
      wake();
    },
  });
  // The pack's text files fetched after the first screen (the hadith's words).
  let later = [];

  // Loading, with the bar showing how far.
  const progress = { done: 0, total: 1 };
  function advance(n = 1) {
    progress.done += n;
    progressBar.style.width = Math.min(100, (100 * progress.done) / progress.total) + '%';
  }

  // The fonts are fetched once the first screen has shown: the menu draws no
  // text. A line drawn before its font has come counts as not drawn yet for
  // the first screen, and the font's arrival draws the screen again. A site
  // with web forms has them as subsets of the glyphs its texts use
  // (fonts/*.woff2); a character beyond them is drawn in the browser's own font.
  let fontsLoading = 0;
  let webForms = false;
  const fontMetrics = new Map();
  async function loadFont(family, name) {
    ++fontsLoading;
    const file = webForms ? `fonts/${name}.woff2` : `${packUrl}fonts/${name}.ttf`;
    try {
      const face = new FontFace(family, `url(${versioned(file)})`);
      document.fonts.add(await face.load());
    } catch (e) {
      report(`content: ${file}: cannot be loaded; text is drawn in the browser's own font`);
    }
    --fontsLoading;
    fontMetrics.clear();
    redraw();
  }
  function metricsOf(font) {
    let m = fontMetrics.get(font);
    if (!m) {
      drawer.measuring.font = font;
      const t = drawer.measuring.measureText('Hg');
      const ascent = t.fontBoundingBoxAscent, descent = t.fontBoundingBoxDescent;
      m = { ascent, skip: Math.ceil(ascent + descent) };
      fontMetrics.set(font, m);
    }
    return m;
  }

  // The canvas letterboxed and centred in the viewport above the problems
  // box (when it shows), at the device's pixel ratio.
  function layout() {
    const vw = window.innerWidth, vh = Math.max(1, window.innerHeight - problemsBox.height());
    const fit = Math.min(vw / logicalWidth, vh / logicalHeight);
    const cssWidth = Math.floor(logicalWidth * fit), cssHeight = Math.floor(logicalHeight * fit);
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.style.left = Math.floor((vw - cssWidth) / 2) + 'px';
    canvas.style.top = Math.floor((vh - cssHeight) / 2) + 'px';
    canvas.classList.add('placed');
    semantics.layout(Math.floor((vw - cssWidth) / 2), Math.floor((vh - cssHeight) / 2), cssWidth, cssHeight);
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(cssWidth * ratio)), height = Math.max(1, Math.round(cssHeight * ratio));
    // Sizing a canvas clears it, even to the size it has.
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    scale = canvas.width / logicalWidth;
    redraw();
  }

  function redraw() {
    if (!module) return;
    module._web_redraw();
    wake();
  }

  function listen() {
    const touch = (type) => (x, y) => {
      if (!live()) return;
      module._web_input(type, x, y);
      wake();
    };
    createInput({
      canvas, logicalWidth, logicalHeight,
      gesture: () => sound.unlock(),
      app: {
        press: touch(0),
        move: touch(1),
        release: touch(2),
        back() {
          if (run.stopped()) return false;
          touch(3)(0, 0);
          return true;
        },
        key(name, repeat) {
          if (!live() || !callApp('web_key', 'number', name, repeat ? 1 : 0)) return false;
          wake();
          return true;
        },
        wheel(notches) {
          if (!live()) return;
          module._web_wheel(notches);
          wake();
        },
      },
    });
    window.addEventListener('resize', layout);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') redraw();
    });
    media.listen();
  }

  // The text files an index lists that the app reads: a line (split at the
  // spaces the app's reader splits at) `WORD FILE`, or `WORD FILE BUNDLE
  // OFFSET LENGTH` for a slice of a bundle (a plain path in the pack), with
  // FILE one of the app's `known` (packRules.textFiles before the first
  // screen, `text`, packRules.laterFiles after it, `later`), each once:
  // [{ file, bundle, offset, length }]. Nothing else is fetched, so no line
  // makes the page fetch or write a path the app refuses; the app names
  // every line it cannot use.
  function filesOf(lines, word, knownFiles) {
    const known = new Set(knownFiles), texts = new Map();
    const number = (w) => /^[0-9]{1,15}$/.test(w);
    for (const line of lines) {
      const w = line.split(/[ \t\v\f\r]+/).filter(Boolean);
      if (w[0] !== word || !known.has(w[1]) || texts.has(w[1])) continue;
      if (w.length === 2) texts.set(w[1], { file: w[1] });
      else if (w.length === 5 && plainPath(w[2]) && number(w[3]) && number(w[4])) {
        texts.set(w[1], { file: w[1], bundle: w[2], offset: Number(w[3]), length: Number(w[4]) });
      }
    }
    return [...texts.values()];
  }

  // Each text file read no further than `cap` and one byte: its own file, or
  // its slice of a bundle (fetched once, no further than its slices reach).
  function textReader(texts, cap) {
    const reach = new Map(), bundles = new Map();
    for (const t of texts) {
      if (t.bundle) reach.set(t.bundle, Math.max(reach.get(t.bundle) || 0, t.offset + Math.min(t.length, cap + 1)));
    }
    return (t) => {
      if (!t.bundle) return fetchAtMost(packUrl + t.file, cap).then((read) => read.bytes);
      if (!bundles.has(t.bundle)) bundles.set(t.bundle, fetchAtMost(packUrl + t.bundle, reach.get(t.bundle)));
      return bundles.get(t.bundle).then(({ bytes }) => {
        if (bytes.length < t.offset + Math.min(t.length, cap + 1)) {
          throw Object.assign(new Error(`${packUrl}${t.file}: not in ${t.bundle}, which has ${bytes.length} bytes`),
                              { status: 0 });
        }
        return bytes.subarray(t.offset, t.offset + Math.min(t.length, cap + 1));
      });
    };
  }

  // The app's WebAssembly instantiated with `imports`: compiled as it comes
  // where the host says it is WebAssembly, else once it has all come.
  async function instantiateApp(imports) {
    const response = await fetchFile('hadith-reader.wasm');
    const type = response.headers.get('Content-Type') || '';
    if (WebAssembly.instantiateStreaming && type.split(';')[0].trim() === 'application/wasm') {
      return WebAssembly.instantiateStreaming(response, imports);
    }
    return WebAssembly.instantiate(await response.arrayBuffer(), imports);
  }

  // The smallest module that catches an exception (a function whose body is
  // an empty try block), as the app's C++ exceptions are built.
  const catchingModule = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60,
    0x00, 0x00, 0x03, 0x02, 0x01, 0x00, 0x0a, 0x07, 0x01, 0x05, 0x00, 0x06, 0x40, 0x0b, 0x0b]);

  async function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showNotice('Hadith Reader needs WebAssembly, which this browser does not have. ' +
                 'Any current browser on a phone, a tablet or a computer has it.');
      return;
    }
    if (!WebAssembly.validate(catchingModule)) {
      showNotice('Hadith Reader needs WebAssembly\'s exception handling, which this browser does not have. ' +
                 'Any browser on a phone, a tablet or a computer from 2022 on has it.');
      return;
    }
    layout();
    listen();
    // Read while the pack loads; the app starts from what it read.
    const stored = settings.open(() => { if (module) settings.fromOtherTab(module.FS); });
    try {
      if (typeof packRules !== 'object') throw new Error('pack_rules.js is missing: the site was not built whole');
      // Each read no further than the app's cap and one byte: a longer one
      // is put in the file system as far as that, and the app says it is
      // too large, as it does on the desktop.
      const cap = packRules.textBytes;
      const index = await fetchAtMost(packUrl + packRules.indexFile, cap);
      const lines = index.over ? [] : new TextDecoder().decode(index.bytes).split('\n');
      const texts = filesOf(lines, 'text', packRules.textFiles);
      later = filesOf(lines, 'later', packRules.laterFiles);
      webForms = lines.some((l) => l.startsWith('forms '));
      images.useIndex(lines);
      sound.useIndex(lines);
      // The first screen's images (the menu's bundle), while the app starts.
      images.preload('images/menu.bundle');
      // The index, each text file, the app's start.
      progress.total = 1 + texts.length + 1;
      advance();
      // A missing one the app names, as it does on the desktop; any other
      // reason the page names, in place of the app's "missing".
      const unfetched = new Set();
      const read = textReader(texts, cap);
      const files = inTurn(texts, fetchesAtOnce, (text) =>
        read(text).then(
          (bytes) => { advance(); return [text.file, bytes]; },
          (e) => {
            advance();
            if (e.status !== 404 && !pageFetches.ended(e)) {
              unfetched.add(`hadith-reader: content: ${text.file}: missing`);
              pageFetches.sayUnlessLeft(e, () => report(`content: ${e.message.slice(packUrl.length)}`));
            }
            return null;
          }));
      // The app's script is one of the page's, deferred.
      if (typeof createReader !== 'function') throw new Error('hadith-reader.js cannot be loaded');
      const loaded = (await files).filter(Boolean);
      await stored;
      let wasmFailed;
      const wasmFailure = new Promise((resolve, reject) => { wasmFailed = reject; });
      module = await Promise.race([wasmFailure, createReader({
        locateFile: (file) => versioned(file),
        // The app's WebAssembly from the fetch index.html began, compiled as
        // it streams where the host gives its type.
        instantiateWasm(imports, receive) {
          instantiateApp(imports).then((made) => receive(made.instance, made.module), wasmFailed);
          return {};
        },
        print: (line) => console.log(line),
        printErr: (line) => { if (!unfetched.has(line)) report(line); },
        preRun: [(m) => {
          m.FS.mkdir('/pack');
          m.FS.writeFile('/pack/' + packRules.indexFile, index.bytes);
          for (const [file, bytes] of loaded) {
            const dir = file.split('/').slice(0, -1).join('/');
            if (dir) m.FS.mkdirTree('/pack/' + dir);
            m.FS.writeFile('/pack/' + file, bytes);
          }
          m.FS.mkdir('/data');
          settings.load(m.FS);
        }],
      })]);
      run.attach();
      advance();
      settings.recover(module.FS).catch(() => {});
      // A page opened to play a script (?script) runs no steps until a test
      // hands it one; a person who opens it is told so, and offered the app.
      if (scripted) {
        showNotice('This page was opened with ?script, for a test: it plays a script a test hands it, and ' +
                   'nothing else.', 'Open Hadith Reader', () => {
          location.href = location.pathname;
        });
        appRuns();
        return;
      }
      run.start();
      appRuns();
    } catch (e) {
      report(e && e.message ? e.message : String(e));
      showNotice('Hadith Reader could not start: ' + (e && e.message ? e.message : e));
    }
  }

  // The files a screen doesn't need first, put into the app's file system
  // as they come, three at a time; the app is told once they all have (it
  // updates its semantic layer then, and runs no step for it).
  async function loadLater() {
    const read = textReader(later, packRules.textBytes);
    await inTurn(later, fetchesAtOnce, async (text) => {
      const file = text.file;
      try {
        const bytes = await read(text);
        const dir = file.split('/').slice(0, -1).join('/');
        if (dir) module.FS.mkdirTree('/pack/' + dir);
        module.FS.writeFile('/pack/' + file, bytes);
      } catch (e) {
        if (!pageFetches.ended(e)) {
          pageFetches.sayUnlessLeft(e, () => report(`content: ${file}: cannot be fetched (${e && e.message ? e.message : e})`));
        }
      }
    });
    if (live()) module._web_words_arrived();
  }

  // What the first screen does not draw: the images wanted ahead, the
  // hadith's words, the fonts, the sound form this browser decodes exactly,
  // then the offline copy of the files in that form.
  function afterFirstScreen() {
    images.fetchAhead();
    loadLater();
    loadFont('hadith-heading', 'heading');
    loadFont('hadith-small', 'small');
    if (scripted) return;
    sound.chooseForm().then((form) => offline.begin(form));
  }

  // The page's scripts are deferred: they run once the page is parsed, in order.
  if (document.readyState === 'loading') window.addEventListener('DOMContentLoaded', start);
  else start();

  return {
    sound,
    media,
    semantics,
    problems,
    // Milliseconds from the navigation to the first screen drawn whole, once it was.
    firstScreenMs: null,
    // What draws the frames: '2d' or 'webgl'.
    renderer: drawer.name,
    beginFrame(r, g, b) {
      pendingInFrame = 0;
      drawer.begin(r, g, b, scale);
    },
    drawImage(name, x, y, opacity) {
      if (!images.draw(name, x, y, opacity)) ++pendingInFrame;
    },
    fillRect(x, y, w, h, r, g, b) {
      drawer.rect(x, y, w, h, r, g, b);
    },
    drawText(heading, pixels, text, x, y, r, g, b) {
      if (fontsLoading > 0) ++pendingInFrame;
      const font = `${pixels}px ${heading ? 'hadith-heading' : 'hadith-small'}, sans-serif`;
      const m = metricsOf(font);
      drawer.text(font, text.split('#'), x, y, m.ascent, m.skip, r, g, b);
    },
    endFrame() {
      drawer.end();
      ++framesDrawn;
      if (frames) frames.push({ ms: performance.now(), pending: pendingInFrame });
      // The first screen shows once every image it draws has arrived.
      if (firstScreenShown || pendingInFrame > 0) return;
      firstScreenShown = true;
      this.firstScreenMs = performance.now();
      loading.hidden = true;
      afterFirstScreen();
    },
    loadAhead: (names) => images.loadAhead(names),
    releaseImage: (name) => images.release(name),
    releaseImagesExcept: (kept) => images.releaseExcept(kept),
    takeArrivals: () => images.takeArrivals(),
    keepAwake: () => system.keepAwake(),
    openUrl: (url) => system.openUrl(url),
    quit() {
      quitCalled = true;
      run.stop();
      sound.stop();
      showNotice('Hadith Reader has closed.', 'Open it again', () => location.reload());
    },
    // Resolves once the app runs.
    running,
    // Plays a script as --script does on the desktop, from the app's start,
    // in a page opened with ?script: { error, shots: [{ name, shot }] }.
    runScript(text) {
      if (!scripted) throw new Error('a script plays only in a page opened with ?script');
      problemsBox.hideNotice();
      return JSON.parse(callApp('web_run_script', 'string', text));
    },
    // What the app shows and plays now, as a script's shot records it.
    shot() {
      return module ? JSON.parse(module.UTF8ToString(module._web_shot())) : null;
    },
    // With ?bench: each animation frame's time in the app's steps and whether it drew.
    ticks,
    // With ?bench: each frame drawn, when its drawing ended (performance.now())
    // and how many of its images and text lines were not drawn yet, still on
    // their way; 0: the screen drawn whole.
    frames,
    // Whether the app is at rest, asking for no animation frames.
    resting: () => run.resting(),
    // How many images are on their way (fetched and decoded, for the screen or ahead).
    imagesOnTheirWay: () => images.onTheirWay(),
    // The offline copy: its state, how far it is, its version, the line it said.
    offline: () => ({ state: offline.state, done: offline.done, total: offline.total, version: offline.version,
                      waiting: offline.waiting, said: offline.said }),
    // What the browser's storage holds for the settings: { key: text or null }.
    storedSettings: () => settings.stored(),
    // With ?bench: how long the semantic layer took, each time, to take out
    // the elements that went, after the frame (ms).
    semanticsRemovals,
    // With ?bench: each tree the semantic layer was told, as JSON, and how
    // long the page took to put it into its elements (ms): { ms, json }.
    semanticsShown,
    // The semantic layer's work after each tick that changed the screen since the last call, in ms.
    semanticsTimes: () => (module ? JSON.parse(module.UTF8ToString(module._web_semantics_times())) : []),
    // The app's WebAssembly memory, in bytes.
    wasmBytes() {
      return module ? module.HEAP8.length : 0;
    },
  };
})();
