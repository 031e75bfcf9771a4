// What the app asks of the system in the browser: the screen kept on while
// it wants (the Screen Wake Lock API, asked again when the tab is shown
// again), and a link opened in a new tab.
'use strict';

function createSystem() {
  let wanted = false;
  let lock = null;
  function request() {
    if (!wanted || lock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(
      (l) => {
        lock = l;
        l.addEventListener('release', () => { lock = null; });
      },
      () => {});
  }
  document.addEventListener('visibilitychange', request);
  return {
    keepAwake() {
      wanted = true;
      request();
    },
    openUrl(url) {
      window.open(url, '_blank', 'noopener');
      return true;
    },
  };
}
