// The settings in the browser's storage: the app's data.ini, kept under one
// key of localStorage, stored whole after each save of the app and handed to
// another tab's app as it changes there. Lacks: a transaction around each
// save (see the lock below).
'use strict';

// `merge(base, made, text)`: the app's merge of a save (from `base` to
// `made`) into `text` stored since.
function createSettings({ report, merge }) {
  // data.ini as the app writes it, kept in the browser's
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
  // the whole text. A browser may still hand a tab the lock before the other
  // tab's write has reached it (Firefox does, its storage being a snapshot per
  // process until the write arrives): that tab then stores over the other's
  // save. So each tab keeps its saves of the last few seconds, and when
  // another tab's write comes without one of them, stores that save again,
  // once; a save that two tabs made differently ends as the last one stored.
  return {
    key: 'hadith-reader/data.ini',
    path: '/data/data.ini',
    storage: null,
    stamp: null,
    // The text of the app's file as this page last knew it: what its next save starts from.
    text: '',
    // The app's saves not yet stored, each as the text it started from and the text it made.
    pending: [],
    // The saves stored in the last `keptMs`, with `until`, and whether they were stored again.
    recent: [],
    keptMs: 5000,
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
        if (done) {
          const until = Date.now() + this.keptMs;
          this.recent.push(...this.pending.map((save) => ({ ...save, until, again: false })));
          this.pending = [];
        }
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
        text = merge(base, made, text);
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
      if (text === null) return;
      // This tab's recent saves that the other tab's write lost, stored again once.
      const now = Date.now();
      this.recent = this.recent.filter((save) => save.until > now);
      let mended = text;
      for (const save of this.recent) {
        const withIt = merge(save.base, save.made, mended);
        if (withIt === mended || save.again) continue;
        save.again = true;
        mended = withIt;
      }
      if (mended !== text) {
        try {
          this.storage.setItem(this.key, mended);
        } catch (e) {
          this.cannot();
          return;
        }
      }
      this.put(FS, this.redone(mended));
    },
  };
}
