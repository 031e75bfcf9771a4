// The page around the app: it loads what the first frame needs (the pack's
// index and text files, its fonts, the app itself) with a progress bar, sizes
// the canvas, turns pointer events, Escape and the browser's Back into the
// app's touches and back key, runs the app's steps on animation frames, and
// does what the app asks through browser_library.js: drawing, images fetched
// and decoded by the browser, Web Audio, the wake lock, opening a link.
'use strict';

const hadithPage = (() => {
  const logicalWidth = 720, logicalHeight = 1280;
  const packUrl = 'pack/';
  const canvas = document.getElementById('screen');
  const drawer = chooseDrawer(new URLSearchParams(location.search).get('renderer'));
  const loading = document.getElementById('loading');
  const progressBar = document.querySelector('#progress div');
  const notice = document.getElementById('notice');
  const problemsBox = document.getElementById('problems');

  let module = null;
  const scripted = new URLSearchParams(location.search).has('script');
  // A page opened with ?bench keeps how long each animation frame's steps took.
  const ticks = new URLSearchParams(location.search).has('bench') ? [] : null;
  let framesDrawn = 0;
  let appRuns;
  const running = new Promise((resolve) => { appRuns = resolve; });
  let scale = 1;
  let stopped = false;
  let quitCalled = false;
  const said = new Set();
  const problems = [];

  // A problem is said once, in the console and on the page.
  function report(line) {
    const text = line.startsWith('hadith-reader: ') ? line : 'hadith-reader: ' + line;
    if (said.has(text)) return;
    said.add(text);
    problems.push(text);
    console.error(text);
    problemsBox.textContent += (problemsBox.textContent ? '\n' : '') + text;
    problemsBox.hidden = false;
  }

  function showNotice(text, button, action) {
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
  }

  // ---- Loading, with the bar showing how far.
  const progress = { done: 0, total: 1 };
  function advance(n = 1) {
    progress.done += n;
    progressBar.style.width = Math.min(100, (100 * progress.done) / progress.total) + '%';
  }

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

  // The fonts are not waited for: the menu draws no text. A line drawn before
  // its font has come counts as not drawn yet for the first screen, and the
  // font's arrival draws the screen again.
  let fontsLoading = 0;
  async function loadFont(family, file) {
    ++fontsLoading;
    try {
      const face = new FontFace(family, `url(${packUrl}fonts/${file})`);
      document.fonts.add(await face.load());
    } catch (e) {
      report(`content: fonts/${file}: cannot be loaded; text is drawn in the browser's own font`);
    }
    --fontsLoading;
    fontMetrics.clear();
    redraw();
  }

  // ---- Drawing: on a 2D canvas or with WebGL (webgl_drawer.js), as the page's
  // ?renderer=2d or ?renderer=webgl asks; the 2D canvas by default, which
  // measured the faster (bench/README.md). A browser without WebGL gets the 2D canvas.
  function chooseDrawer(asked) {
    const gl = asked === 'webgl' && typeof createWebGLDrawer === 'function' ? createWebGLDrawer(canvas, redraw) : null;
    return gl || canvasDrawer();
  }

  function canvasDrawer() {
    const ctx = canvas.getContext('2d', { alpha: false });
    return {
      name: '2d',
      measuring: ctx,
      begin(r, g, b, scale) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        ctx.fillStyle = `rgb(${r},${g},${b})`;
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        ctx.setTransform(scale, 0, 0, scale, 0, 0);
      },
      image(bitmap, x, y, opacity) {
        ctx.globalAlpha = opacity;
        ctx.drawImage(bitmap, x, y);
        ctx.globalAlpha = 1;
      },
      rect(x, y, w, h, r, g, b) {
        ctx.fillStyle = `rgb(${r},${g},${b})`;
        ctx.fillRect(x, y, w, h);
      },
      text(font, lines, x, y, ascent, skip, r, g, b) {
        ctx.font = font;
        ctx.fillStyle = `rgb(${r},${g},${b})`;
        ctx.textBaseline = 'alphabetic';
        lines.forEach((line, i) => {
          if (line) ctx.fillText(line, x, y + ascent + i * skip);
        });
      },
      end() {},
      upload() {},
      release() {},
    };
  }

  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    const fit = Math.min(vw / logicalWidth, vh / logicalHeight);
    const cssWidth = Math.floor(logicalWidth * fit), cssHeight = Math.floor(logicalHeight * fit);
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.style.left = Math.floor((vw - cssWidth) / 2) + 'px';
    canvas.style.top = Math.floor((vh - cssHeight) / 2) + 'px';
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(cssWidth * ratio));
    canvas.height = Math.max(1, Math.round(cssHeight * ratio));
    scale = canvas.width / logicalWidth;
    redraw();
  }

  // name -> { state: 'loading' | 'ready' | 'failed', bitmap, drawn }: `drawn` when a
  // frame drew it before it had come, so that its arrival draws the screen again.
  const images = new Map();
  let ahead = new Set();
  let aheadQueue = [];
  let aheadInFlight = 0;
  const aheadAtOnce = 3;
  let arrivals = false;
  let pendingInFrame = 0;
  let firstScreenShown = false;

  function fetchImage(name) {
    const entry = { state: 'loading', bitmap: null, drawn: false };
    images.set(name, entry);
    const file = `images/${name}.png`;
    const done = fetch(packUrl + file)
      .then((r) => {
        if (!r.ok) throw new Error(`${r.status} ${r.statusText}`.trim());
        return r.blob();
      })
      .then((blob) => createImageBitmap(blob))
      .then(
        (bitmap) => {
          if (images.get(name) !== entry) return bitmap.close();
          entry.bitmap = bitmap;
          entry.state = 'ready';
          drawer.upload(bitmap);
          if (entry.drawn) {
            arrivals = true;
            wake();
          }
        },
        (e) => {
          entry.state = 'failed';
          report(`content: ${file}: ${e && e.message ? e.message : 'cannot be decoded'}`);
        });
    return { entry, done };
  }

  function pumpAhead() {
    while (aheadInFlight < aheadAtOnce && aheadQueue.length) {
      const name = aheadQueue.shift();
      if (images.has(name)) continue;
      ++aheadInFlight;
      fetchImage(name).done.finally(() => {
        --aheadInFlight;
        pumpAhead();
      });
    }
  }

  const fontMetrics = new Map();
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

  // `seconds` of silence as a WAV file: 8-bit mono at 8 kHz.
  function silence(seconds) {
    const rate = 8000, samples = Math.round(rate * seconds);
    const bytes = new Uint8Array(44 + samples).fill(128);
    const view = new DataView(bytes.buffer);
    const text = (at, t) => [...t].forEach((ch, i) => view.setUint8(at + i, ch.charCodeAt(0)));
    text(0, 'RIFF');
    view.setUint32(4, 36 + samples, true);
    text(8, 'WAVEfmt ');
    view.setUint32(16, 16, true);
    view.setUint16(20, 1, true);
    view.setUint16(22, 1, true);
    view.setUint32(24, rate, true);
    view.setUint32(28, rate, true);
    view.setUint16(32, 1, true);
    view.setUint16(34, 8, true);
    text(36, 'data');
    view.setUint32(40, samples, true);
    return new Blob([bytes], { type: 'audio/wav' });
  }

  // ---- Sound: one at a time, paused and resumed where it stopped. Once
  // nothing has been wanted for a second the AudioContext is suspended, so
  // that its output thread sleeps (a running context renders silence, waking
  // a hundred times a second or more); a touch (inside its own handler) or a
  // sound started or resumed wakes it.
  //
  // While a sound is heard, a media element of the page plays half a second
  // of silence over and over (`presence`): a phone's browser shows its media
  // controls on the lock screen and in the notifications for a page whose
  // media element plays, not for Web Audio alone (and an iPhone's silent
  // switch mutes Web Audio unless a media element plays). It is started first
  // inside a touch's or a key's own handler, as phones want of a media
  // element too.
  const sound = {
    context: null,
    presence: null,
    presenceUrl: null,
    buffers: new Map(),
    current: null,
    kept: 8,
    restAfterMs: 1000,
    restTimer: null,
    // Whether a sound plays, or is on its way to play.
    wanted() {
      const cur = this.current;
      return cur !== null && !cur.paused && !cur.ended;
    },
    // Nothing may be wanted now: the context rests in a second unless something is by then.
    quiet() {
      clearTimeout(this.restTimer);
      this.restTimer = setTimeout(() => {
        this.restTimer = null;
        if (this.context && this.context.state === 'running' && !this.wanted()) this.context.suspend().catch(() => {});
      }, this.restAfterMs);
    },
    wake() {
      if (this.context && this.context.state !== 'running') this.context.resume().catch(() => {});
    },
    audio() {
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return null;
        this.context = new Context();
      }
      return this.context;
    },
    // Called inside a touch's own handler: phones allow sound only from a gesture.
    unlock() {
      if (!this.audio()) return;
      this.wake();
      this.quiet();
      if (!this.presence) {
        this.presence = new Audio();
        this.presence.loop = true;
        this.presenceUrl = URL.createObjectURL(silence(0.5));
        this.presence.src = this.presenceUrl;
        this.presence.play().then(() => this.present(), () => {});
      }
    },
    // Whether a sound is heard now.
    sounding() {
      return this.current !== null && this.current.source !== null;
    },
    // The media element plays exactly while a sound is heard. Paused, it is
    // emptied too, so that the browser lets its audio output go (a paused
    // element keeps it running); once played from a gesture, it may play
    // again without one.
    present() {
      const p = this.presence;
      if (!p) return;
      if (this.sounding() && p.paused) {
        if (!p.getAttribute('src')) p.src = this.presenceUrl;
        p.play().catch(() => {});
      } else if (!this.sounding() && !p.paused) {
        p.pause();
        p.removeAttribute('src');
        p.load();
      }
    },
    buffer(url) {
      let p = this.buffers.get(url);
      if (p) {
        this.buffers.delete(url);
        this.buffers.set(url, p);
        return p;
      }
      p = fetchOk(url).then((bytes) => this.audio().decodeAudioData(bytes));
      p.catch((e) => {
        this.buffers.delete(url);
        report(`content: ${url.slice(packUrl.length)}: ${e && e.message ? e.message : 'cannot be decoded'}`);
      });
      this.buffers.set(url, p);
      while (this.buffers.size > this.kept) this.buffers.delete(this.buffers.keys().next().value);
      return p;
    },
    play(url, looping) {
      this.stop();
      const cur = { url, looping, offset: 0, paused: false, ended: false, source: null, buffer: null, startedAt: 0 };
      this.current = cur;
      if (!this.audio()) {
        cur.ended = true;
        report('this browser has no Web Audio: the app runs without sound');
        return;
      }
      this.buffer(url).then(
        (buffer) => {
          if (this.current !== cur) return;
          cur.buffer = buffer;
          if (!cur.paused) this.start(cur);
        },
        () => {
          if (this.current !== cur) return;
          cur.ended = true;
          this.quiet();
        });
    },
    start(cur) {
      const c = this.context;
      const s = c.createBufferSource();
      s.buffer = cur.buffer;
      s.loop = cur.looping;
      s.connect(c.destination);
      s.onended = () => {
        if (cur.source !== s) return;
        cur.source = null;
        cur.ended = true;
        this.present();
        this.quiet();
      };
      this.wake();
      s.start(0, cur.offset);
      cur.startedAt = c.currentTime - cur.offset;
      cur.source = s;
      this.present();
    },
    halt(cur) {
      const s = cur.source;
      cur.source = null;
      if (!s) return;
      s.onended = null;
      s.stop();
      this.present();
    },
    stop() {
      if (this.current) this.halt(this.current);
      this.current = null;
      this.quiet();
    },
    pause() {
      const cur = this.current;
      if (!cur || cur.paused) return;
      cur.paused = true;
      this.quiet();
      if (!cur.source) return;
      let at = this.context.currentTime - cur.startedAt;
      if (cur.looping) at %= cur.buffer.duration;
      cur.offset = Math.min(at, cur.buffer.duration);
      this.halt(cur);
    },
    resume() {
      const cur = this.current;
      if (!cur || !cur.paused) return;
      cur.paused = false;
      if (cur.buffer && !cur.ended) this.start(cur);
    },
    ended() {
      return !this.current || this.current.ended;
    },
  };

  // ---- The settings: data.ini as the app writes it, kept in the browser's
  // storage under one key. Each save of the app replaces the file whole, and
  // the page then stores the whole new text in one call: a reload finds the
  // old text or the new one, never a mix. Another tab's save reaches this
  // one's file at once (the storage event), so that the app's next save keeps
  // what the other tab marked, as two windows on one data folder do.
  //
  // Two tabs may save in one instant, each from the text it had before the
  // other's save reached it. So a save is kept as the change it made, and
  // redone by the app's own merge on the stored text read at the moment of
  // each write: once at once (a tab closed now keeps it), and once more
  // under a lock that the tabs take in turn (as the desktop's save holds a
  // lock from its read to its write), so that each tab's last write comes
  // after the previous holder's, on the text it stored. Each write stores
  // the whole text.
  const settings = {
    key: 'hadith-reader/data.ini',
    path: '/data/data.ini',
    storage: null,
    stamp: null,
    // The text of the app's file as this page last knew it: what its next save starts from.
    text: '',
    // The app's saves not yet stored, each as the text it started from and the text it made.
    pending: [],
    locked: false,
    warned: false,
    open() {
      try {
        const s = window.localStorage;
        const probe = this.key + '.probe';
        s.setItem(probe, '1');
        s.removeItem(probe);
        this.storage = s;
      } catch (e) {
        this.cannot();
      }
    },
    cannot() {
      this.storage = null;
      this.pending = [];
      if (this.warned) return;
      this.warned = true;
      report('settings will not be kept: this browser\'s storage cannot be used (a private window, ' +
             'storage switched off, or full)');
    },
    changed(FS) {
      try {
        return FS.stat(this.path).mtime.getTime();
      } catch (e) {
        return null;
      }
    },
    // The app's file made `text`, as it was stored.
    put(FS, text) {
      FS.writeFile(this.path, text);
      this.text = text;
      this.stamp = this.changed(FS);
    },
    load(FS) {
      if (!this.storage) return;
      const text = this.storage.getItem(this.key);
      if (text !== null) this.put(FS, text);
      else this.stamp = this.changed(FS);
    },
    // After the app's steps: a file the app wrote is stored, under the lock
    // where the browser has it, at once where it has none.
    store(FS) {
      if (!this.storage) return;
      const now = this.changed(FS);
      if (now === this.stamp) return;
      this.stamp = now;
      const made = FS.readFile(this.path, { encoding: 'utf8' });
      this.pending.push({ base: this.text, made });
      this.text = made;
      // Stored at once, so that a tab closed now keeps it; redone under the lock.
      this.flush(FS, !navigator.locks);
      if (navigator.locks && !this.locked) {
        this.locked = true;
        navigator.locks.request(this.key, () => {
          this.locked = false;
          this.flush(FS);
        });
      }
    },
    // The saves not yet stored redone on the stored text, stored whole;
    // `done` once under the lock, the last time they are redone.
    flush(FS, done = true) {
      if (!this.storage || !this.pending.length) return;
      let text;
      try {
        const stored = this.storage.getItem(this.key) ?? '';
        text = this.redone(stored);
        if (done) this.pending = [];
        if (text !== stored) this.storage.setItem(this.key, text);
      } catch (e) {
        this.cannot();
        return;
      }
      if (text !== this.text) this.put(FS, text);
    },
    // `text` with the saves not yet stored redone on it.
    redone(text) {
      for (const { base, made } of this.pending) {
        text = module.ccall('web_merge_settings', 'string', ['string', 'string', 'string'], [base, made, text]);
      }
      return text;
    },
    // The app's file takes on another tab's save, with this tab's own saves
    // not yet stored kept in it. The text is read from the storage, not the
    // event's: an event may come after this tab stored a newer text.
    fromOtherTab(FS, e) {
      if (!this.storage || e.key !== this.key || e.newValue === null) return;
      let text;
      try {
        text = this.storage.getItem(this.key);
      } catch (e) {
        this.cannot();
        return;
      }
      if (text !== null) this.put(FS, this.redone(text));
    },
  };

  // ---- The screen kept on while the app wants it, also after the tab was hidden.
  let wantAwake = false;
  let wakeLock = null;
  function requestWakeLock() {
    if (!wantAwake || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(
      (lock) => {
        wakeLock = lock;
        lock.addEventListener('release', () => { wakeLock = null; });
      },
      () => {});
  }

  // ---- Input: one finger or the mouse is the touch; a second finger is ignored.
  const input = { press: 0, move: 1, release: 2, back: 3 };
  let activePointer = null;
  function logical(e) {
    const r = canvas.getBoundingClientRect();
    return [((e.clientX - r.left) * logicalWidth) / r.width, ((e.clientY - r.top) * logicalHeight) / r.height];
  }
  function send(type, e) {
    if (!module || stopped) return;
    const [x, y] = e ? logical(e) : [0, 0];
    module._web_input(type, x, y);
    wake();
  }
  function listen() {
    canvas.addEventListener('pointerdown', (e) => {
      if (activePointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      e.preventDefault();
      activePointer = e.pointerId;
      canvas.setPointerCapture(e.pointerId);
      sound.unlock();
      send(input.press, e);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (e.pointerId === activePointer) send(input.move, e);
    });
    const end = (e) => {
      if (e.pointerId !== activePointer) return;
      activePointer = null;
      send(input.release, e);
    };
    canvas.addEventListener('pointerup', end);
    canvas.addEventListener('pointercancel', end);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    // The desktop's keys by the names the app gives them ("ArrowLeft" is
    // "left", " " is "space"); a key the app takes does nothing else.
    window.addEventListener('keydown', (e) => {
      if (!module || stopped || e.ctrlKey || e.altKey || e.metaKey) return;
      const name = e.key === ' ' ? 'space' : e.key.toLowerCase().replace(/^arrow/, '');
      if (module.ccall('web_key', 'number', ['string', 'number'], [name, e.repeat ? 1 : 0])) {
        e.preventDefault();
        // A key is a gesture too: sound may start from it.
        sound.unlock();
        wake();
      }
    });
    // A wheel's notch is 100 px of scrolling in pixel mode, 3 lines in line mode.
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      if (!module || stopped) return;
      const perNotch = e.deltaMode === WheelEvent.DOM_DELTA_LINE ? 3 : e.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : 100;
      module._web_wheel(-e.deltaY / perNotch);
      wake();
    }, { passive: false });
    // The browser's Back is the app's back key: one history entry of our own
    // is kept on top, and taken again each time Back uses it up.
    history.pushState({ reader: true }, '');
    window.addEventListener('popstate', () => {
      if (stopped) return;
      history.pushState({ reader: true }, '');
      send(input.back);
    });
    window.addEventListener('resize', layout);
    document.addEventListener('visibilitychange', () => {
      hidden.changed();
      if (document.visibilityState !== 'visible') return;
      requestWakeLock();
      redraw();
    });
    media.listen();
  }

  // ---- The offline copy: once the first screen has shown, the service
  // worker (service-worker.js) keeps every file of this version of the site
  // in the browser's Cache Storage, and the next start needs no network. A
  // thin bar at the top shows how far the copy is while it is made; once it
  // is whole, a small line says how much the browser holds for the site. A
  // new version, copied while this page runs, waits until the pages of this
  // one are closed; the line offers the reload that brings it in. Without
  // service workers, or in a page that is not a secure context (plain http
  // from another machine), the app runs as before, and the console says once
  // that it is not kept offline.
  const offline = {
    box: document.getElementById('offline'),
    bar: document.querySelector('#offline-bar div'),
    line: document.getElementById('offline-line'),
    button: document.querySelector('#offline button'),
    // 'off' until it begins, then 'unavailable', 'copying', 'complete' or 'failed'.
    state: 'off',
    done: 0,
    total: 0,
    // The version of the copy being made or made last, and whether it waits for this page to close.
    version: null,
    waiting: false,
    // What the line said last, once the copy was complete.
    said: '',
    registration: null,
    begun: false,
    completing: false,
    shownFor: 8000,
    begin() {
      if (this.begun || scripted) return;
      this.begun = true;
      const why = !window.isSecureContext
        ? 'the page is not served over https or from this machine'
        : !('serviceWorker' in navigator) ? 'this browser has no service workers' : null;
      if (why) {
        this.state = 'unavailable';
        console.info(`hadith-reader: not kept for offline use: ${why}; the app works online as before`);
        return;
      }
      navigator.serviceWorker.addEventListener('message', (e) => this.heard(e.data && e.data.offline));
      this.button.addEventListener('click', () => this.takeOver());
      navigator.serviceWorker.register('service-worker.js').then(
        (registration) => this.follow(registration),
        (e) => {
          this.state = 'failed';
          console.info(`hadith-reader: not kept for offline use: ${e && e.message ? e.message : e}`);
        });
    },
    follow(registration) {
      this.registration = registration;
      const installing = () => {
        const worker = registration.installing;
        if (!worker) return;
        if (this.state !== 'copying') this.show(0, 1);
        worker.addEventListener('statechange', () => {
          if (worker.state === 'installed') this.complete();
          else if (worker.state === 'redundant' && this.state === 'copying') this.heard({ state: 'failed' });
        });
      };
      registration.addEventListener('updatefound', installing);
      if (registration.installing) installing();
      else if (registration.waiting) this.complete();
      else if (registration.active) this.state = 'complete';
    },
    show(done, total) {
      this.state = 'copying';
      this.done = done;
      this.total = total;
      this.bar.parentNode.hidden = false;
      this.bar.style.width = Math.min(100, (100 * done) / Math.max(1, total)) + '%';
      this.line.textContent = `Keeping a copy for offline use: ${Math.floor((100 * done) / Math.max(1, total))}%`;
      this.button.hidden = true;
      this.box.hidden = false;
    },
    heard(m) {
      if (!m) return;
      if (m.version) this.version = m.version;
      if (m.state === 'copying') this.show(m.done, m.total);
      else if (m.state === 'failed' && this.state !== 'failed') {
        this.state = 'failed';
        this.box.hidden = true;
        console.info(`hadith-reader: the offline copy is not complete${m.reason ? ' (' + m.reason + ')' : ''}; ` +
                     'it is tried again on the next visit');
      } else if (m.state === 'others-open') {
        this.line.textContent = 'The new version opens once the other pages of the reader are closed.';
      }
    },
    // The copy is whole (its worker installed): the browser is asked to keep
    // it, and the line says how much it holds. A page served by an older
    // version is offered the reload.
    async complete() {
      if (this.state === 'complete' || this.completing) return;
      this.completing = true;
      const waiting = !!navigator.serviceWorker.controller;
      let persisted = false, usage = null;
      try {
        if (navigator.storage && navigator.storage.persist) persisted = await navigator.storage.persist();
        if (navigator.storage && navigator.storage.estimate) usage = (await navigator.storage.estimate()).usage;
      } catch (e) { /* the line then says less */ }
      const size = usage === null ? '' : ` (${(usage / 1e6).toFixed(1)} MB in this browser` +
                                         `${persisted ? ', kept' : ''})`;
      this.completing = false;
      this.state = 'complete';
      this.waiting = waiting;
      this.bar.parentNode.hidden = true;
      this.said = (waiting ? 'A new version is ready for offline use' : 'Ready for offline use') + size;
      this.line.textContent = this.said;
      this.button.hidden = !this.waiting;
      this.box.hidden = false;
      if (!this.waiting) setTimeout(() => { if (this.state === 'complete') this.box.hidden = true; }, this.shownFor);
    },
    // The waiting version takes over this page, the only one open, which then reloads.
    takeOver() {
      const waiting = this.registration && this.registration.waiting;
      if (!waiting) return location.reload();
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload(), { once: true });
      waiting.postMessage({ takeOver: true });
    },
  };

  // ---- The system's media controls (the lock screen, a headset's keys):
  // while a recitation or a segment plays or is paused they show the hadith's
  // title and the edition's name, and their play, pause, previous and next
  // are the app's media keys, which tap the bar's control of that name while
  // it is active. The app tells the state only when it changed.
  const media = {
    session: navigator.mediaSession || null,
    listen() {
      if (!this.session) return;
      for (const action of ['play', 'pause', 'previoustrack', 'nexttrack']) {
        try {
          this.session.setActionHandler(action, () => {
            if (!module || stopped) return;
            if (module.ccall('web_media_control', 'number', ['string'], [action])) wake();
          });
        } catch (e) {
          // A browser without that action offers no such control.
        }
      }
    },
    // `status`: 0 stopped, 1 playing, 2 paused.
    show(status, title, edition) {
      if (!this.session) return;
      this.session.metadata = status === 0 || typeof MediaMetadata !== 'function' ? null
        : new MediaMetadata({ title, artist: edition, album: edition });
      this.session.playbackState = ['none', 'playing', 'paused'][status] || 'none';
    },
  };

  // ---- The hidden page (another tab in front, the screen locked): the
  // browser runs no animation frames, while Web Audio plays on. Steps then run
  // on a timer, which the browser slows (to once a second or less), each tick
  // running every step due undrawn, so that what the media controls show
  // follows the app and a control pressed meanwhile acts; none runs while the
  // app rests. The first frame shown again runs the steps still due and
  // draws, as the desktop's loop runs its steps whatever its window shows.
  const hidden = {
    tickMs: 250,
    // Whether the page has been hidden since its last frame was shown.
    since: false,
    now: () => document.visibilityState === 'hidden',
    // The tick's pace for the app: 0 shown, 1 shown again, 2 hidden.
    pace() {
      if (this.now()) {
        this.since = true;
        return 2;
      }
      const again = this.since;
      this.since = false;
      return again ? 1 : 0;
    },
    changed() {
      if (this.now()) this.since = true;
      if (!resting && !stopped && module) schedule();
    },
  };

  // ---- The run: the app's steps on animation frames, none asked for while
  // the app is at rest (nothing can change without input); input, an image
  // drawn before it came, a font's arrival or a resize wakes it.
  let resting = false;
  // An animation frame costs the browser a frame of its own (several times
  // what the app's steps take) even when the app draws nothing in it. So an
  // app awake that has drawn nothing for half a second (a one-shot
  // recitation's end countdown counts every step, and changes no pixel)
  // ticks on a timer, every 100 ms (six steps at a time), until it draws
  // again or input comes, which takes the next animation frame; a picture
  // changed meanwhile without input (the bar at that countdown's end) shows
  // at most that much later.
  const undrawn = { ticks: 0, after: 30, tickMs: 100, slow: false };
  // The next tick: an animation frame, or a timer while the page is hidden
  // or draws nothing. A tick asked for earlier is dropped.
  let ticket = 0;
  function schedule() {
    const mine = ++ticket;
    const run = (now) => { if (mine === ticket) frame(now); };
    undrawn.slow = !hidden.now() && undrawn.ticks >= undrawn.after;
    if (hidden.now()) setTimeout(() => run(performance.now()), hidden.tickMs);
    else if (undrawn.slow) setTimeout(() => run(performance.now()), undrawn.tickMs);
    else requestAnimationFrame(run);
  }
  function wake() {
    if (stopped || !module) return;
    undrawn.ticks = 0;
    if (!resting && !undrawn.slow) return;
    resting = false;
    schedule();
  }
  function redraw() {
    if (!module) return;
    module._web_redraw();
    wake();
  }
  function frame(now) {
    if (stopped) return;
    const before = ticks ? performance.now() : 0;
    const drawnBefore = framesDrawn;
    const running = module._web_tick(now, hidden.pace());
    if (ticks) ticks.push({ ms: performance.now() - before, drawn: framesDrawn > drawnBefore });
    undrawn.ticks = framesDrawn > drawnBefore ? 0 : undrawn.ticks + 1;
    settings.store(module.FS);
    if (!running) {
      stopped = true;
      if (!quitCalled) showNotice('Hadith Reader could not start: ' + (problems[problems.length - 1] || 'see the console'));
      return;
    }
    if (running === 2 && !arrivals) {
      resting = true;
      return;
    }
    schedule();
  }

  async function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showNotice('Hadith Reader needs WebAssembly, which this browser does not have. ' +
                 'Any current browser on a phone, a tablet or a computer has it.');
      return;
    }
    layout();
    listen();
    settings.open();
    window.addEventListener('storage', (e) => { if (module) settings.fromOtherTab(module.FS, e); });
    try {
      const index = await fetchOk(packUrl + 'pack-index.txt', 'text');
      const texts = index.split('\n').filter((l) => l.startsWith('text ')).map((l) => l.slice(5).trim());
      // The index, each text file, the app's script and its start.
      progress.total = 1 + texts.length + 2;
      advance();
      const files = Promise.all(texts.map((file) =>
        fetchOk(packUrl + file).then(
          (bytes) => { advance(); return [file, new Uint8Array(bytes)]; },
          // The app names a text file it cannot read, as it does on the desktop.
          () => { advance(); return null; })));
      loadFont('hadith-heading', 'heading.ttf');
      loadFont('hadith-small', 'small.ttf');
      await loadScript('hadith-reader.js');
      advance();
      const loaded = (await files).filter(Boolean);
      module = await createReader({
        print: (line) => console.log(line),
        printErr: (line) => report(line),
        preRun: [(m) => {
          m.FS.mkdir('/pack');
          m.FS.writeFile('/pack/pack-index.txt', index);
          for (const [file, bytes] of loaded) {
            const dir = file.split('/').slice(0, -1).join('/');
            if (dir) m.FS.mkdirTree('/pack/' + dir);
            m.FS.writeFile('/pack/' + file, bytes);
          }
          m.FS.mkdir('/data');
          settings.load(m.FS);
        }],
      });
      advance();
      // A page opened to play a script (?script) runs no steps until it is handed one.
      if (scripted) {
        loading.hidden = true;
        appRuns();
        return;
      }
      schedule();
      appRuns();
    } catch (e) {
      report(e && e.message ? e.message : String(e));
      showNotice('Hadith Reader could not start: ' + (e && e.message ? e.message : e));
    }
  }

  window.addEventListener('DOMContentLoaded', start);

  return {
    sound,
    media,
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
      const entry = images.get(name) || fetchImage(name).entry;
      if (entry.state !== 'ready') {
        if (entry.state === 'loading') {
          entry.drawn = true;
          ++pendingInFrame;
        }
        return;
      }
      drawer.image(entry.bitmap, x, y, opacity);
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
      // The first screen shows once every image it draws has arrived.
      if (firstScreenShown || pendingInFrame > 0) return;
      firstScreenShown = true;
      this.firstScreenMs = performance.now();
      loading.hidden = true;
      offline.begin();
    },
    loadAhead(names) {
      const list = names.split('\n').filter(Boolean);
      ahead = new Set(list);
      aheadQueue = list;
      pumpAhead();
    },
    releaseImage(name) {
      const entry = images.get(name);
      if (!entry || entry.state === 'failed') return;
      if (entry.bitmap) {
        drawer.release(entry.bitmap);
        entry.bitmap.close();
      }
      images.delete(name);
    },
    releaseImagesExcept(kept) {
      const shown = new Set(kept.split('\n'));
      for (const name of [...images.keys()]) {
        if (!shown.has(name) && !ahead.has(name)) this.releaseImage(name);
      }
    },
    takeArrivals() {
      const a = arrivals;
      arrivals = false;
      return a;
    },
    keepAwake() {
      wantAwake = true;
      requestWakeLock();
    },
    openUrl(url) {
      window.open(url, '_blank', 'noopener');
      return true;
    },
    quit() {
      quitCalled = true;
      stopped = true;
      sound.stop();
      showNotice('Hadith Reader has closed.', 'Open it again', () => location.reload());
    },
    // Resolves once the app runs.
    running,
    // Plays a script as --script does on the desktop, from the app's start,
    // in a page opened with ?script: { error, shots: [{ name, shot }] }.
    runScript(text) {
      if (!scripted) throw new Error('a script plays only in a page opened with ?script');
      return JSON.parse(module.ccall('web_run_script', 'string', ['string'], [text]));
    },
    // What the app shows and plays now, as a script's shot records it.
    shot() {
      return module ? JSON.parse(module.UTF8ToString(module._web_shot())) : null;
    },
    // With ?bench: each animation frame's time in the app's steps and whether it drew.
    ticks,
    // Whether the app is at rest, asking for no animation frames.
    resting: () => resting,
    // How many images are on their way (fetched and decoded, for the screen or ahead).
    imagesOnTheirWay: () => [...images.values()].filter((e) => e.state === 'loading').length,
    // The offline copy: its state, how far it is, its version, the line it said.
    offline: () => ({ state: offline.state, done: offline.done, total: offline.total, version: offline.version,
                      waiting: offline.waiting, said: offline.said }),
    // The app's WebAssembly memory, in bytes.
    wasmBytes() {
      return module ? module.HEAP8.length : 0;
    },
  };
})();
