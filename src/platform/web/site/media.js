// The browser's media session for the app: what the lock screen, the
// notification and a headset's keys show and do.
'use strict';

// `control(action)`: a media control pressed, by its Media Session name.
function createMediaSession({ control }) {
  // While a recitation or a segment plays or is paused they show the hadith's
  // title and the edition's name, and their play, pause, previous and next
  // are the app's media keys, which tap the bar's control of that name while
  // it is active. The app tells the state only when it changed.
  return {
    session: navigator.mediaSession || null,
    listen() {
      if (!this.session) return;
      for (const action of ['play', 'pause', 'previoustrack', 'nexttrack']) {
        try {
          this.session.setActionHandler(action, () => control(action));
        } catch (e) {
          // A browser without that action offers no such control.
        }
      }
    },
    playbackState: 'none',
    // `status`: 0 stopped, 1 playing, 2 paused.
    show(status, title, edition) {
      if (!this.session) return;
      this.session.metadata = status === 0 || typeof MediaMetadata !== 'function' ? null
        : new MediaMetadata({ title, artist: edition, album: edition });
      this.playbackState = ['none', 'playing', 'paused'][status] || 'none';
      this.session.playbackState = this.playbackState;
    },
    // WebKit sets the state itself when a media element of the page plays or
    // pauses (the page's silent one, after a touch, with nothing playing):
    // the app's is said again.
    keep() {
      if (this.session && this.session.playbackState !== this.playbackState) this.session.playbackState = this.playbackState;
    },
  };
}
