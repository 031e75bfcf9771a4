// The settings in the browser's storage: the app's data.ini, kept in
// IndexedDB, each save of the app redone in a transaction of its own on the
// text stored then, so that tabs saving in the same instant keep each other's
// changes; a damaged stored text kept whole beside it at the first save; a
// save of another tab handed to this tab's app as it is stored. Lacks: the
// app's memory takes in another tab's save at its own next save or on the
// favourites screen, as the desktop's does; a save made in the millisecond
// before the tab closes is kept only where the browser has Web Locks (the
// journal below).
'use strict';

// `merge(base, made, text)`: the app's merge of a save (from `base` to
// `made`) into `text` stored since.
function createSettings({ report, merge }) {
  const key = 'hadith-reader/data.ini';
  const badKey = key + '.bad';
  const database = 'hadith-reader', files = 'files';
  // Each tab's saves not yet stored, written at once to localStorage under
  // this name and the tab's own, which the tab holds a Web Lock of the same
  // name for as long as it lives: a later tab redoes those of a tab that is
  // gone.
  const unsaved = key + '.unsaved/';
  const utf8 = new TextEncoder();

  // The first line of `text` with half a UTF-16 pair, which no UTF-8 file can
  // hold; 0 when there is none.
  const lineWithHalfAPair = (text) => {
    const at = text.search(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
    return at < 0 ? 0 : text.slice(0, at).split(/\r\n|\r|\n/).length;
  };
  const redone = (text, saves) => saves.reduce((t, { base, made }) => merge(base, made, t), text);
  // Why the storage refused, for a message.
  const refusal = (e) => `${e.name}: ${{
    QuotaExceededError: 'it is full', SecurityError: 'a private window, or storage switched off',
  }[e.name] || e.message}`;
  const asText = (value) => (typeof value === 'string' ? value : null);

  // A browser may leave the opening of a database unanswered: the app
  // starts without it after this long.
  const openWait = 5000;
  const openDatabase = () => new Promise((resolve, reject) => {
    const request = indexedDB.open(database, 1);
    const late = setTimeout(() => reject(new DOMException(`no answer in ${openWait / 1000} s`, 'TimeoutError')),
                            openWait);
    request.onupgradeneeded = () => request.result.createObjectStore(files);
    request.onsuccess = () => {
      clearTimeout(late);
      resolve(request.result);
    };
    request.onerror = () => {
      clearTimeout(late);
      reject(request.error);
    };
  });
  // One transaction on the files: `body(store, done)` issues its requests
  // from within it, `done(value)` naming what the promise resolves with once
  // the transaction has committed. An exception in `body` or in one of its
  // callbacks aborts it all.
  const transaction = (db, mode, body) => new Promise((resolve, reject) => {
    const t = db.transaction(files, mode);
    let value, failure = null;
    t.oncomplete = () => resolve(value);
    t.onabort = () => reject(failure || t.error || new DOMException('the transaction was aborted', 'AbortError'));
    const guard = (f) => (...args) => {
      try {
        return f(...args);
      } catch (e) {
        failure = e;
        try {
          t.abort();
        } catch (finished) {
          // Committed already: the exception is all there is to tell.
        }
      }
    };
    guard(body)(t.objectStore(files), (v) => { value = v; }, guard);
  });

  return {
    key,
    badKey,
    path: '/data/data.ini',
    badPath: '/data/data.ini.bad',
    db: null,
    local: null,
    writing: false,
    warned: false,
    // What the storage held at the start (null: nothing).
    loaded: null,
    // The exact stored text last put into the app's file, and the one a
    // damaged file's first save keeps under badKey (null: none to keep).
    source: null,
    keep: null,
    // The app's file as this page last knew it: what its next save starts from.
    text: '',
    stamp: null,
    badStamp: null,
    // The app's saves not yet stored, each as the text it started from and
    // the text it made; those the transaction under way stores.
    pending: [],
    storing: [],
    // The name of this tab's journal and of the Web Lock it holds while it lives.
    tab: null,
    channel: null,
    // Reads what is stored, from IndexedDB, taking over the text an older
    // page kept in localStorage; `otherTab()` is called whenever another tab
    // has stored a save.
    async open(otherTab) {
      let older = null;
      try {
        this.local = window.localStorage;
      } catch (e) {
        this.local = null;
      }
      try {
        this.db = await openDatabase();
        // A text under the key in localStorage was left there by an older
        // page (or put there to start from): it is moved into IndexedDB whole.
        older = this.fromLocalStorage();
        this.loaded = await transaction(this.db, 'readwrite', (store, done, guard) => {
          if (older !== null) {
            store.put(older, key);
            done(older);
            return;
          }
          const get = store.get(key);
          get.onsuccess = guard(() => done(asText(get.result)));
        });
        this.writing = true;
      } catch (e) {
        if (this.db) this.db.close();
        this.db = null;
        // Without IndexedDB what an older page stored is still read.
        this.loaded = this.fromLocalStorage();
        this.stopWriting(`this browser's storage cannot be used (${refusal(e)})`);
        return;
      }
      try {
        if (older !== null && this.fromLocalStorage() === older) this.local.removeItem(key);
      } catch (e) {
        // Left there, it is moved again at the next start: the same text.
      }
      if (typeof BroadcastChannel === 'function') {
        this.channel = new BroadcastChannel(key);
        this.channel.onmessage = () => otherTab();
      }
      if (navigator.locks && this.local) {
        const tab = unsaved + Math.random().toString(36).slice(2) + Date.now().toString(36);
        navigator.locks.request(tab, () => {
          this.tab = tab;
          return new Promise(() => {});
        });
      }
    },
    // What an older page kept in localStorage; null for nothing, or a
    // localStorage that cannot be read.
    fromLocalStorage() {
      try {
        return this.local ? this.local.getItem(key) : null;
      } catch (e) {
        return null;
      }
    },
    stopWriting(reason) {
      this.writing = false;
      if (this.warned) return;
      this.warned = true;
      report(`settings will not be kept: ${reason}`);
    },
    changed(FS, path) {
      try {
        const s = FS.stat(path);
        return `${s.ino}/${s.mtime.getTime()}`;
      } catch (e) {
        return null;
      }
    },
    // The app's file made `text`, as it was stored. A lone half of a UTF-16
    // pair becomes U+FFFD, taking nothing after it.
    put(FS, text) {
      FS.writeFile(this.path, utf8.encode(text));
      this.text = text;
      this.source = text;
      this.stamp = this.changed(FS, this.path);
    },
    // Before the app starts: its file as stored. A text no UTF-8 file can
    // hold whole is said, and kept whole at the first save, as a damaged file
    // the app says it keeps.
    load(FS) {
      if (this.loaded !== null) {
        this.put(FS, this.loaded);
        const line = lineWithHalfAPair(this.loaded);
        if (line) {
          this.keep = this.loaded;
          report(`settings: ${key}: line ${line} holds half a UTF-16 pair, read as U+FFFD; the stored text is ` +
                 `kept as ${badKey} in the browser's storage at the first save`);
        }
      } else {
        this.stamp = this.changed(FS, this.path);
      }
      this.badStamp = this.changed(FS, this.badPath);
    },
    // After the app's steps: a file the app wrote is stored. Where it kept a
    // damaged file as data.ini.bad, the stored text it was made of is kept
    // whole, in the same transaction.
    store(FS) {
      const bad = this.changed(FS, this.badPath);
      if (bad !== this.badStamp) {
        this.badStamp = bad;
        if (bad !== null) this.keep = this.source;
      }
      const now = this.changed(FS, this.path);
      if (now === this.stamp) return;
      this.stamp = now;
      const made = FS.readFile(this.path, { encoding: 'utf8' });
      this.pending.push({ base: this.text, made });
      this.text = made;
      this.journal();
      this.flush(FS);
    },
    // The saves not yet stored, redone on the stored text read in the same
    // transaction that writes the result: the browser runs the tabs'
    // transactions one at a time. One at a time here too; the saves made
    // meanwhile go in the next.
    flush(FS) {
      if (!this.writing || this.storing.length || !this.pending.length) return;
      this.storing = this.pending;
      this.pending = [];
      const keep = this.keep;
      transaction(this.db, 'readwrite', (store, done, guard) => {
        const get = store.get(key);
        get.onsuccess = guard(() => {
          const stored = asText(get.result) ?? '';
          const text = redone(stored, this.storing);
          if (keep !== null) store.put(keep, badKey);
          if (text !== stored) store.put(text, key);
          done(text);
        });
      }).then((text) => {
        this.storing = [];
        if (this.keep === keep) this.keep = null;
        this.journal();
        if (this.channel) this.channel.postMessage('stored');
        this.put(FS, redone(text, this.pending));
        this.flush(FS);
      }, (e) => {
        this.pending = this.storing.concat(this.pending);
        this.storing = [];
        this.stopWriting(`this browser's storage refused a save (${refusal(e)}); what it held stays as it was`);
      });
    },
    // The app's file takes on another tab's save, with this tab's own saves
    // not yet stored redone on it.
    fromOtherTab(FS) {
      if (!this.db) return;
      transaction(this.db, 'readonly', (store, done, guard) => {
        const get = store.get(key);
        get.onsuccess = guard(() => done(asText(get.result)));
      }).then((text) => {
        if (text !== null) this.put(FS, redone(text, this.storing.concat(this.pending)));
      }, () => {});
    },
    // What is stored now under each key, for the tests: { [key]: text or null }.
    async stored() {
      if (!this.db) return {};
      return transaction(this.db, 'readonly', (store, done, guard) => {
        const out = {};
        for (const name of [key, badKey]) {
          const get = store.get(name);
          get.onsuccess = guard(() => {
            out[name] = asText(get.result);
            done(out);
          });
        }
      });
    },
    // This tab's saves not yet stored, at once, where a later tab finds them
    // should this one close before they are.
    journal() {
      if (!this.tab || !this.writing) return;
      try {
        const saves = this.storing.concat(this.pending);
        if (saves.length) this.local.setItem(this.tab, JSON.stringify(saves));
        else this.local.removeItem(this.tab);
      } catch (e) {
        // A full localStorage only loses this safeguard: the saves go on.
      }
    },
    // Once the app runs: the saves of tabs that closed before storing them,
    // redone on the stored text as this tab's own.
    async recover(FS) {
      if (!this.writing || !navigator.locks || !this.local) return;
      const held = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
      const gone = [];
      for (let i = 0; i < this.local.length; ++i) {
        const name = this.local.key(i);
        if (name && name.startsWith(unsaved) && !held.has(name)) gone.push(name);
      }
      for (const name of gone) {
        try {
          const saves = JSON.parse(this.local.getItem(name));
          if (Array.isArray(saves)) {
            this.pending.unshift(...saves.filter((s) => s && typeof s.base === 'string' && typeof s.made === 'string'));
          }
        } catch (e) {
          // A journal that is not whole is dropped.
        }
      }
      this.journal();
      for (const name of gone) this.local.removeItem(name);
      this.flush(FS);
    },
  };
}
