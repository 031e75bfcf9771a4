// The run of the app's steps: on animation frames, none asked for while the
// app is at rest (nothing can change without input); input, an image drawn
// before it came, a font's arrival or a resize wakes it. `tick(now, pace)`
// runs the app's steps due (web_tick: 0 ended, 1 running, 2 at rest);
// `drawn()` counts the frames drawn so far; `arriving()` says whether an
// image drawn before it came has arrived since; `after()` runs after each
// tick; `ended()` once the app has ended. With `ticks`, each tick's time in
// the app's steps and whether it drew is kept there.
'use strict';

function createRun({ tick, drawn, arriving, after, ended, ticks }) {
  // Whether the app exists (its steps may be asked for), and whether it has ended.
  let live = false;
  let stopped = false;
  // At rest: no tick is asked for until something wakes it.
  let resting = false;
  // The hidden page (another tab in front, the screen locked): the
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
      if (!resting && !stopped && live) schedule();
    },
  };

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
    if (stopped || !live) return;
    undrawn.ticks = 0;
    if (!resting && !undrawn.slow) return;
    resting = false;
    schedule();
  }
  function frame(now) {
    if (stopped) return;
    const before = ticks ? performance.now() : 0;
    const drawnBefore = drawn();
    const running = tick(now, hidden.pace());
    const drew = drawn() > drawnBefore;
    if (ticks) ticks.push({ ms: performance.now() - before, drawn: drew });
    undrawn.ticks = drew ? 0 : undrawn.ticks + 1;
    after();
    if (!running) {
      stopped = true;
      ended();
      return;
    }
    if (running === 2 && !arriving()) {
      resting = true;
      return;
    }
    schedule();
  }

  document.addEventListener('visibilitychange', () => hidden.changed());
  return {
    // The app exists: wake() and the page shown again may ask for its steps.
    attach() { live = true; },
    // Its steps begin.
    start: schedule,
    wake,
    // No step runs from now on.
    stop() { stopped = true; },
    stopped: () => stopped,
    resting: () => resting,
  };
}
