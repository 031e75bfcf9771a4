// Sound for the app through Web Audio: one sound at a time, looping or once,
// paused and resumed where it stopped; the context rests while nothing is
// wanted, and a media element of the page plays silence while a sound is
// heard, for the phone's media controls. A pack with web forms
// (tools/web_forms.h) cuts each recitation into pieces: a segment is its
// piece, looped by the buffer itself, sample for sample; a recitation is its
// pieces scheduled back to back on the context's clock, each fetched and
// decoded a piece ahead, so that it sounds once its first piece has come, and
// only the pieces playing, next and last used are kept decoded. Pieces are
// decoded at their own rate (an OfflineAudioContext at that rate), so each
// is exactly as long as the index says; the form (Ogg Vorbis or FLAC) is the
// first whose probe decodes to its exact length here. A pack without web forms
// has each sound a file of its own, played whole. A piece, or a file, that
// decodes to no samples or to another length than the index gives is said
// once and not played. Lacks: a gapless join when
// the network is slower than the recitation (the next piece then starts late).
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
// file's { frames, rate } (frames 0 when not known). A whole file decoded at
// the context's rate may differ by the resampler's edge, a millisecond at
// most (WebKitGTK's come out 5 samples short); a piece decoded at its own
// rate (`exact`) has its frames or is not the piece; a decode to no samples
// at all is never the sound. Returns what is wrong, or null.
function decodeFault(buffer, length, exact = false) {
  if (buffer.length === 0) return 'the browser decodes it to no samples';
  if (!length || !length.frames || !length.rate) return null;
  const expected = (length.frames * buffer.sampleRate) / length.rate;
  if (Math.abs(buffer.length - expected) <= (exact ? 0 : buffer.sampleRate / 1000 + 1)) return null;
  return `the browser decodes it to ${buffer.length} samples at ${buffer.sampleRate} Hz, ` +
         `not the ${Math.round(expected)} of its ${length.frames} at ${length.rate} Hz`;
}

// WebKitGTK's WAV reader decodes a data chunk of odd size to nothing when
// the pad byte RIFF wants follows it; the same file without that byte decodes
// whole. Returns those bytes, or null when `bytes` is not such a file. Only a
// pack without web forms has WAV files (a site's pieces are Ogg or FLAC).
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
    // Decoded pieces by URL, last used last: at most `kept` beside the ones playing.
    buffers: new Map(),
    kept: 3,
    // How many pieces are scheduled at once: the one playing and the next.
    scheduledAhead: 2,
    current: null,
    restAfterMs: 1000,
    restTimer: null,
    // The web forms: the pieces by name ({ rate, channels, frames, starts }),
    // the forms, the probe; the form chosen here.
    pieces: new Map(),
    forms: [],
    probe: null,
    form: null,
    choosing: null,
    decoders: new Map(),
    // Takes the web forms' lines of the pack's index (words as the app splits
    // them): only names and numbers the app would take too.
    useIndex(lines) {
      const name = (w) => /^[A-Za-z0-9_]{1,64}$/.test(w);
      const count = (w, most) => /^[0-9]{1,15}$/.test(w) && Number(w) >= 1 && Number(w) <= most;
      for (const line of lines) {
        const w = line.split(/[ \t\v\f\r]+/).filter(Boolean);
        if (w[0] === 'forms' && w.length > 1 && w.length <= 9 && w.slice(1).every(name)) this.forms = w.slice(1);
        else if (w[0] === 'probe' && w.length === 3 && count(w[1], 1e10) && count(w[2], 384000)) {
          this.probe = { frames: Number(w[1]), rate: Number(w[2]) };
        } else if (w[0] === 'pieces' && w.length > 4 && w.length <= 4 + 4096 && name(w[1]) && count(w[2], 384000) &&
                   Number(w[2]) >= 1000 && count(w[3], 8) && w.slice(4).every((f) => count(f, 192000 * 3600))) {
          const frames = w.slice(4).map(Number);
          const starts = [0];
          for (const f of frames) starts.push(starts[starts.length - 1] + f);
          this.pieces.set(w[1], { rate: Number(w[2]), channels: Number(w[3]), frames, starts });
        }
      }
    },
    // Decodes at `rate`, so that the frames are the file's own (a context at
    // another rate resamples them to another count).
    decoder(channels, rate) {
      const key = channels + '/' + rate;
      let c = this.decoders.get(key);
      if (!c) {
        const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
        c = Offline ? new Offline(channels, 1, rate) : null;
        this.decoders.set(key, c);
      }
      return c;
    },
    // The first form whose probe decodes here to the frames the index gives;
    // a form that decodes to another length is passed over, said once.
    chooseForm() {
      if (this.choosing) return this.choosing;
      this.choosing = (async () => {
        if (!this.forms.length || !this.probe) return null;
        for (const form of this.forms) {
          try {
            const c = this.decoder(1, this.probe.rate);
            if (!c) break;
            const bytes = await fetchOk(`${packUrl}sounds/probe.${form}`);
            const b = await c.decodeAudioData(bytes);
            if (!decodeFault(b, this.probe, true)) return (this.form = form);
            console.info(`hadith-reader: ${form} decodes here to ${b.length} frames of ${this.probe.frames}; not used`);
          } catch (e) {
            console.info(`hadith-reader: ${form} cannot be decoded here; not used`);
          }
        }
        report('content: none of the sound forms (' + this.forms.join(', ') + ') decodes exactly here; the app runs without sound');
        return null;
      })();
      return this.choosing;
    },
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
    // How many decoded pieces the page holds (kept, not counting those only a playing node holds).
    held() {
      return this.buffers.size;
    },
    // What `url` plays: the pieces of a web form ({ name, set, first, last }:
    // sounds/NAME all of them, sounds/NAME-K piece K), or the file itself.
    resolve(url) {
      const word = url.slice(url.lastIndexOf('/') + 1);
      const whole = this.pieces.get(word);
      if (whole) return { name: word, set: whole, first: 0, last: whole.frames.length - 1 };
      const m = /^([A-Za-z0-9_]+)-([0-9]+)$/.exec(word);
      const set = m && this.pieces.get(m[1]);
      const k = m ? Number(m[2]) : -1;
      if (!set || k >= set.frames.length) return { url, set: null, first: 0, last: 0 };
      return { name: m[1], set, first: k, last: k };
    },
    // The decoded piece `k` of what `cur` plays (its whole file without web forms).
    piece(cur, k) {
      const what = cur.what;
      const url = what.set ? `${packUrl}sounds/${what.name}-${k}.${this.form}` : what.url;
      let p = this.buffers.get(url);
      if (p) {
        this.buffers.delete(url);
        this.buffers.set(url, p);
        return p;
      }
      p = fetchOk(url).then((bytes) => {
        if (!what.set) return this.decodeWhole(bytes);
        const c = this.decoder(what.set.channels, what.set.rate);
        return c.decodeAudioData(bytes);
      }).then((b) => {
        const fault = what.set ? decodeFault(b, { frames: what.set.frames[k], rate: what.set.rate }, true)
                               : decodeFault(b, cur.length);
        if (fault) throw new Error(fault);
        return b;
      });
      p.catch((e) => {
        if (this.buffers.get(url) === p) this.buffers.delete(url);
        // Cut short by the page being left: no problem.
        pageFetches.sayUnlessLeft(e, () =>
          report(`content: ${url.slice(packUrl.length)}: ` +
                 `${e && e.message ? e.message.replace(url + ': ', '') : 'cannot be decoded'}`));
      });
      this.buffers.set(url, p);
      while (this.buffers.size > this.kept) this.buffers.delete(this.buffers.keys().next().value);
      return p;
    },
    // A whole file decoded at the context's rate; one that comes out empty is
    // tried again without a WAV's pad byte. decodeAudioData takes its bytes:
    // a copy is kept for that second try.
    decodeWhole(bytes) {
      const decode = (b) => this.audio().decodeAudioData(b);
      const kept = bytes.slice(0);
      return decode(bytes).then((buffer) => {
        const again = buffer.length === 0 ? withoutPadByte(kept) : null;
        return again ? decode(again) : buffer;
      });
    },
    // Seconds from the start of what `cur` plays to the start of its piece `k`.
    timeOf(cur, k) {
      const set = cur.what.set;
      return set ? (set.starts[k] - set.starts[cur.what.first]) / set.rate : 0;
    },
    length(cur) {
      return cur.what.set ? this.timeOf(cur, cur.what.last + 1) : cur.buffer ? cur.buffer.duration : 0;
    },
    // `length` is the file's { frames, rate }, where the pack's index gives it
    // (a web form's pieces have theirs in its pieces line).
    play(url, looping, length = null) {
      this.stop();
      const what = this.resolve(url);
      const cur = { url, what, looping, length, offset: 0, paused: false, ended: false, source: null, buffer: null,
                    startedAt: 0, nodes: [], next: 0, cycle: 0, run: 0, pumping: 0 };
      this.current = cur;
      if (!this.audio()) {
        cur.ended = true;
        report('this browser has no Web Audio: the app runs without sound');
        return;
      }
      const ready = what.set ? this.chooseForm() : Promise.resolve(true);
      ready.then((form) => {
        if (this.current !== cur) return;
        if (!form) {
          cur.ended = true;
          this.quiet();
          return;
        }
        if (!cur.paused) this.start(cur);
      });
    },
    // Starts `cur` at its offset: the piece holding it first, the rest after it.
    start(cur) {
      const first = cur.what.first, last = cur.what.last;
      let k = first;
      while (k < last && this.timeOf(cur, k + 1) <= cur.offset) ++k;
      cur.next = k;
      cur.startedAt = null;
      ++cur.run;
      this.wake();
      this.pump(cur);
    },
    // Schedules pieces until the one playing and the next are, each at the
    // context time its first frame falls on.
    async pump(cur) {
      if (cur.pumping === cur.run) return;
      const run = cur.pumping = cur.run;
      try {
        while (this.current === cur && cur.run === run && !cur.paused && !cur.ended &&
               cur.nodes.length < this.scheduledAhead) {
          const { first, last } = cur.what;
          if (cur.next > last) {
            if (!cur.looping || (first === last && cur.nodes.length)) break;
            cur.next = first;
            ++cur.cycle;
          }
          const k = cur.next;
          let buffer;
          try {
            buffer = await this.piece(cur, k);
          } catch (e) {
            if (this.current === cur && !cur.nodes.length) {
              cur.ended = true;
              this.present();
              this.quiet();
            }
            return;
          }
          if (this.current !== cur || cur.run !== run || cur.paused || cur.ended) return;
          if (!cur.buffer) cur.buffer = buffer;
          this.schedule(cur, k, buffer);
          cur.next = k + 1;
        }
      } finally {
        if (cur.pumping === run) cur.pumping = 0;
      }
    },
    schedule(cur, k, buffer) {
      const c = this.context;
      const s = c.createBufferSource();
      s.buffer = buffer;
      // One piece looping is the buffer's own loop: sample for sample.
      s.loop = cur.looping && cur.what.first === cur.what.last;
      s.connect(c.destination);
      const now = c.currentTime;
      let into = 0;
      if (cur.startedAt === null) {
        // The first piece: from the offset, now.
        into = cur.offset - this.timeOf(cur, k);
        cur.startedAt = now - cur.offset;
      }
      let when = cur.startedAt + cur.cycle * this.length(cur) + this.timeOf(cur, k) + into;
      if (when < now) {
        // It came late: the rest is moved on by as much.
        cur.startedAt += now - when;
        when = now;
      }
      // Its context time is kept, so that a test can see the pieces joined sample for sample.
      const node = { source: s, k, when };
      cur.nodes.push(node);
      s.onended = () => {
        const at = cur.nodes.indexOf(node);
        if (at < 0) return;
        cur.nodes.splice(at, 1);
        cur.source = cur.nodes.length ? cur.nodes[0].source : null;
        if (!cur.nodes.length && cur.next > cur.what.last && !cur.looping) {
          cur.ended = true;
          this.present();
          this.quiet();
          return;
        }
        this.pump(cur);
      };
      s.start(when, Math.max(0, into));
      cur.source = cur.nodes[0].source;
      this.present();
    },
    halt(cur) {
      const nodes = cur.nodes;
      cur.nodes = [];
      cur.source = null;
      for (const { source } of nodes) {
        source.onended = null;
        source.stop();
      }
      if (nodes.length) this.present();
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
      if (!cur.nodes.length || cur.startedAt === null) return;
      const whole = this.length(cur);
      let at = this.context.currentTime - cur.startedAt - cur.cycle * whole;
      if (cur.looping && whole > 0) at = ((at % whole) + whole) % whole;
      cur.offset = Math.max(0, Math.min(at, whole));
      cur.cycle = 0;
      this.halt(cur);
    },
    resume() {
      const cur = this.current;
      if (!cur || !cur.paused) return;
      cur.paused = false;
      if (!cur.ended && (cur.buffer || cur.what.set)) this.start(cur);
    },
    ended() {
      return !this.current || this.current.ended;
    },
  };
}
