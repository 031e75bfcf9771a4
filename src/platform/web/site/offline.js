// The page's side of the offline copy (service-worker.js makes it): it
// registers the worker once the first screen has shown, naming the sound form
// to keep, tells it while the page's own fetches are on their way, follows the copy
// with a thin bar and a line at the top, says on that line and in the
// console why a copy could not be made, and offers the reload that brings a
// new version in. It opens the cache the copy is made in, as the worker
// names it: WebKit keeps what a failed install copied only into a cache
// that something besides its worker has open.
'use strict';

function createOffline() {
  // Once the first screen has shown, the service worker keeps every file of this version of the site
  // in the browser's Cache Storage, and the next start needs no network. A
  // thin bar at the top shows how far the copy is while it is made; once it
  // is whole, a small line says how much the browser holds for the site. A
  // new version, copied while this page runs, waits until the pages of this
  // one are closed; the line offers the reload that brings it in. Without
  // service workers, or in a page that is not a secure context (plain http
  // from another machine), the app runs as before, and the console says once
  // that it is not kept offline.
  return {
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
    // What the line said last, once the copy was complete or had failed.
    said: '',
    registration: null,
    // The caches copies are made in that this page has opened, by name (kept open while it runs).
    held: new Map(),
    begun: false,
    shownFor: 8000,
    // How long a copy's end is waited on for the worker's reason, and its timer.
    reasonWaitMs: 2000,
    failing: null,
    begin(soundForm) {
      if (this.begun) return;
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
      // The copy goes after the page's own fetches.
      fetchesOnTheirWay.listeners.add((busy) => {
        const worker = this.registration && this.registration.installing;
        if (worker) worker.postMessage({ pageBusy: busy });
      });
      const script = 'service-worker.js' + (soundForm ? '?sound=' + encodeURIComponent(soundForm) : '');
      navigator.serviceWorker.register(script).then(
        (registration) => this.follow(registration),
        (e) => {
          this.state = 'failed';
          console.info(`hadith-reader: not kept for offline use: ${e && e.message ? e.message : e}`);
        });
    },
    follow(registration) {
      this.registration = registration;
      // Each installing worker followed once, and none that has ended: Firefox
      // may tell of a worker (updatefound) only once its install has failed
      // and its reason has come, which the copy's state must keep.
      let followed = null;
      const installing = () => {
        const worker = registration.installing;
        if (!worker || worker === followed || worker.state === 'redundant') return;
        followed = worker;
        // A worker that begins while the page's fetches are on their way is told so at once.
        if (fetchesOnTheirWay.count > 0) worker.postMessage({ pageBusy: true });
        if (this.state !== 'copying') this.show(0, 1);
        // A state is read when its event is handled, by then perhaps past
        // `installed`: a first version goes on to be active at once.
        worker.addEventListener('statechange', () => {
          if (['installed', 'activating', 'activated'].includes(worker.state)) this.complete();
          // The worker's word on why may come just after: it is waited for a moment.
          else if (worker.state === 'redundant' && this.state === 'copying') {
            this.failing = setTimeout(() => this.failed('the browser stopped the copy'), this.reasonWaitMs);
          }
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
      if (m.cache && window.caches && !this.held.has(m.cache)) {
        this.held.set(m.cache, caches.open(m.cache).catch(() => null));
      }
      if (m.state === 'copying') this.show(m.done, m.total);
      else if (m.state === 'failed') this.failed(m.reason || 'no reason given');
      else if (m.state === 'others-open') {
        this.line.textContent = 'The new version opens once the other pages of the reader are closed.';
      }
    },
    // The copy could not be made: the reason is said in the console and on
    // the line, for a few seconds.
    failed(reason) {
      clearTimeout(this.failing);
      if (this.state === 'failed') return;
      this.state = 'failed';
      this.said = `The offline copy could not be made (${reason}); it is tried again on the next visit`;
      console.info(`hadith-reader: ${this.said}`);
      this.bar.parentNode.hidden = true;
      this.line.textContent = this.said;
      this.button.hidden = true;
      this.box.hidden = false;
      setTimeout(() => { if (this.state === 'failed') this.box.hidden = true; }, this.shownFor);
    },
    // The copy is whole (its worker installed): the line says so at once. The
    // browser is asked to keep it, and how much it holds, without waiting on
    // the answers (Firefox answers the first once the user has answered its
    // prompt); each adds to the line when it comes. A browser without
    // navigator.storage is asked nothing, and the line says no more. A page
    // served by an older version is offered the reload.
    complete() {
      if (this.state === 'complete') return;
      const waiting = !!navigator.serviceWorker.controller;
      this.state = 'complete';
      this.waiting = waiting;
      this.bar.parentNode.hidden = true;
      const ready = waiting ? 'A new version is ready for offline use' : 'Ready for offline use';
      let persisted = false, usage = null;
      const say = () => {
        const told = [usage === null ? null : `${(usage / 1e6).toFixed(1)} MB in this browser`, persisted ? 'kept' : null]
          .filter((t) => t !== null);
        this.said = ready + (told.length ? ` (${told.join(', ')})` : '');
        this.line.textContent = this.said;
      };
      say();
      this.button.hidden = !this.waiting;
      this.box.hidden = false;
      if (!this.waiting) setTimeout(() => { if (this.state === 'complete') this.box.hidden = true; }, this.shownFor);
      const storage = navigator.storage;
      if (storage && storage.persist) {
        storage.persist().then((kept) => { persisted = kept === true; say(); }, () => {});
      }
      if (storage && storage.estimate) {
        storage.estimate().then((e) => { usage = typeof e.usage === 'number' ? e.usage : null; say(); }, () => {});
      }
    },
    // The waiting version takes over this page, the only one open, which then reloads.
    takeOver() {
      const waiting = this.registration && this.registration.waiting;
      if (!waiting) return location.reload();
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload(), { once: true });
      waiting.postMessage({ takeOver: true });
    },
  };
}
