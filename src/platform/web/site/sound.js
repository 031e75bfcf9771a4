// Sound for the app through Web Audio: one sound at a time, fetched from the
// pack and decoded by the browser (the last few kept decoded), looping or
// once, paused and resumed where it stopped; the context rests while nothing
// is wanted, and a media element of the page plays silence while a sound is
// heard, for the phone's media controls.
'use strict';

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

// Whether a decoded buffer is the sound its file holds: `length` is the
// file's { frames, rate } (frames 0 when not known). A decode resampled to
// the context's rate may differ by the resampler's edge, a millisecond at most
// (WebKitGTK's come out 5 samples short); a decode to no samples at all is
// never the sound. Returns what is wrong, or null.
function decodeFault(buffer, length) {
  if (buffer.length === 0) return 'the browser decodes it to no samples';
  if (!length || !length.frames || !length.rate) return null;
  const expected = (length.frames * buffer.sampleRate) / length.rate;
  if (Math.abs(buffer.length - expected) <= buffer.sampleRate / 1000 + 1) return null;
  return `the browser decodes it to ${buffer.length} samples at ${buffer.sampleRate} Hz, ` +
         `not the ${Math.round(expected)} of its ${length.frames} at ${length.rate} Hz`;
}

// WebKitGTK's WAV reader decodes a data chunk of odd size to nothing when
// the pad byte RIFF wants follows it; the same file without that byte decodes
// whole. Returns those bytes, or null when `bytes` is not such a file.
function withoutPadByte(bytes) {
  const view = new DataView(bytes);
  const tag = (at) => String.fromCharCode(...new Uint8Array(bytes, at, 4));
  if (bytes.byteLength < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
  for (let at = 12; at + 8 <= bytes.byteLength;) {
    const size = view.getUint32(at + 4, true);
    const end = at + 8 + size;
    if (tag(at) === 'data') {
      if (!(size & 1) || end + 1 > bytes.byteLength) return null;
      const out = new Uint8Array(bytes.byteLength - 1);
      out.set(new Uint8Array(bytes, 0, end));
      out.set(new Uint8Array(bytes, end + 1), end);
      new DataView(out.buffer).setUint32(4, out.length - 8, true);
      return out.buffer;
    }
    at = end + (size & 1);
  }
  return null;
}

// `presenceChanged()` is called when the media element has started, paused or been emptied.
function createSound({ packUrl, report, presenceChanged = () => {} }) {
  // One sound at a time, paused and resumed where it stopped. Once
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
  return {
    context: null,
    presence: null,
    presenceUrl: null,
    presencePlayed: false,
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
    // Called inside a touch's or a key's own handlers: phones allow sound only
    // from a gesture, and an engine may refuse it at a touch's start and allow
    // it at its end. Until the media element has once played, each gesture
    // tries it again.
    unlock() {
      if (!this.audio()) return;
      this.wake();
      this.quiet();
      if (!this.presence) {
        this.presence = new Audio();
        this.presence.loop = true;
        this.presenceUrl = URL.createObjectURL(silence(0.5));
        for (const event of ['playing', 'pause', 'emptied']) this.presence.addEventListener(event, presenceChanged);
      }
      if (!this.presencePlayed) {
        if (!this.presence.getAttribute('src')) this.presence.src = this.presenceUrl;
        this.presence.play().then(() => {
          this.presencePlayed = true;
          this.present();
        }, () => {});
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
    buffer(url, length) {
      let p = this.buffers.get(url);
      if (p) {
        this.buffers.delete(url);
        this.buffers.set(url, p);
        return p;
      }
      // decodeAudioData takes its bytes: a copy is kept for a second try.
      const decode = (bytes) => this.audio().decodeAudioData(bytes);
      p = fetchOk(url).then((bytes) => {
        const kept = bytes.slice(0);
        return decode(bytes).then((buffer) => {
          const again = buffer.length === 0 ? withoutPadByte(kept) : null;
          return again ? decode(again) : buffer;
        });
      }).then((buffer) => {
        const fault = decodeFault(buffer, length);
        if (fault) throw new Error(fault);
        return buffer;
      });
      p.catch((e) => {
        this.buffers.delete(url);
        // Cut short by the page being left: no problem.
        pageFetches.sayUnlessLeft(e, () =>
          report(`content: ${url.slice(packUrl.length)}: ` +
                 `${e && e.message ? e.message.replace(url + ': ', '') : 'cannot be decoded'}`));
      });
      this.buffers.set(url, p);
      while (this.buffers.size > this.kept) this.buffers.delete(this.buffers.keys().next().value);
      return p;
    },
    // `length` is the file's { frames, rate }, where the pack's index gives it.
    play(url, looping, length = null) {
      this.stop();
      const cur = { url, looping, offset: 0, paused: false, ended: false, source: null, buffer: null, startedAt: 0 };
      this.current = cur;
      if (!this.audio()) {
        cur.ended = true;
        report('this browser has no Web Audio: the app runs without sound');
        return;
      }
      this.buffer(url, length).then(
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
}
