#!/bin/sh
# Runs every benchmark that was built and prints its figures with their targets.
# The drawing, start-up and memory figures use the generated demo content pack.
# The real-window section needs a display: without DISPLAY it starts its own
# Xvfb. BENCH_BEFORE=BIN also plays its scripts (real-window and offscreen)
# on an older build of the app (one with --realtime and --frame-log), in turn
# with this one;
# LONG_RUN_DRAWN sets the long run's drawn frames (default 100000).
set -u
build=${BENCH_BUILD:-build-bench}
here=$(dirname "$0")
content=""
for dir in "$build/demo-content" build/demo-content; do
    if [ -d "$dir/images" ]; then content=$dir; break; fi
done
status=0
run() {
    program=$1
    shift
    if [ -x "$build/bench/$program" ]; then
        "$build/bench/$program" "$@" || status=1
    else
        echo "  ($program not built: the pieces it needs have not landed yet)"
    fi
}
# The same, on one renderer: run_on RENDERER PROGRAM ARGS...
run_on() {
    renderer=$1
    shift
    program=$1
    shift
    if [ -x "$build/bench/$program" ]; then
        env SDL_RENDER_DRIVER="$renderer" SDL_AUDIODRIVER=dummy "$build/bench/$program" "$@" || status=1
    else
        echo "  ($program not built)"
    fi
}

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== Frame step"
run frame_bench --benchmark_min_time=0.5
echo
echo "== Edition build (hadith-pack on the generated demo edition)"
run pack_bench
if [ -z "$content" ]; then
    echo
    echo "(no generated demo content pack: drawing, start-up and memory not measured)"
    exit $status
fi
echo
echo "== Semantic layer ($content)"
run semantics_bench --content "$content"
echo
echo "== Drawing ($content)"
run draw_bench --content "$content"
echo
echo "== Start-up"
if [ -x "$build/hadith-reader" ] && [ -x "$build/bench/startup_bench" ]; then
    data=$(mktemp -d)
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
        "$build/bench/startup_bench" 21 "$(cd "$build/bench" && pwd)/libfirst_present_mark.so" \
        -- "$build/hadith-reader" --content "$content" --data-dir "$data" --script "$here/first_frame.script" \
        -- "$build/bench/bare_first_frame" --content "$content" || status=1
    rm -rf "$data"
else
    echo "  (hadith-reader not built: start-up not measured)"
fi
echo
echo "== Memory"
run memory_walk --content "$content"
echo
echo "== Offscreen scripted runs"
if [ -x "$build/hadith-reader" ]; then
    before=""
    [ -n "${BENCH_BEFORE:-}" ] && before="--before $BENCH_BEFORE"
    # shellcheck disable=SC2086
    run offscreen_run --content "$content" --app "$build/hadith-reader" $before
else
    echo "  (hadith-reader not built: offscreen runs not measured)"
fi

echo
echo "== Real window"
xvfb_pid=""
stop_xvfb() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi; }
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ]; then
    if command -v Xvfb >/dev/null 2>&1; then
        fifo_dir=$(mktemp -d)
        Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do [ -s "$fifo_dir/display" ] && break; sleep 0.1; done
        [ -s "$fifo_dir/display" ] && DISPLAY=:$(head -n1 "$fifo_dir/display") && export DISPLAY
        rm -rf "$fifo_dir"
        echo "(Xvfb started on $DISPLAY, 1920x1080)"
    else
        echo "  (no DISPLAY and no Xvfb: real-window figures not measured)"
    fi
fi
if [ -n "${DISPLAY:-}" ]; then
    before=""
    [ -n "${BENCH_BEFORE:-}" ] && before="--before $BENCH_BEFORE"
    # shellcheck disable=SC2086
    run window_bench --content "$content" --app "$build/hadith-reader" --bare "$build/bench/bare_window" $before
    echo
    for renderer in opengl software; do
        run_on $renderer compose_bench --content "$content"
    done
    echo
    # The two renderers' long runs side by side, each in its own process.
    drawn=${LONG_RUN_DRAWN:-100000}
    logs=$(mktemp -d)
    pids=""
    for renderer in opengl software; do
        run_on $renderer long_run --content "$content" --drawn "$drawn" >"$logs/$renderer" 2>&1 &
        pids="$pids $!"
    done
    # shellcheck disable=SC2086
    wait $pids
    cat "$logs/opengl" "$logs/software"
    rm -rf "$logs"
fi
# The browser build beside the native one, when make bench has built its site.
echo
echo "== The browser build (headless Chromium)"
if [ -n "${WEB_SITE:-}" ] && [ -f "$WEB_SITE/hadith-reader.wasm" ] && [ -d "${WEB_NODE_MODULES:-}" ] &&
   [ -x "$build/hadith-reader" ]; then
    node "$here/web_bench.mjs" "$WEB_SITE" "$WEB_NODE_MODULES" "$build/hadith-reader" "$content" || status=1
    # With WEB_BEFORE, an older build's site, walked in turn with this one.
    semantics_before=""
    [ -n "${WEB_BEFORE:-}" ] && semantics_before="--before $WEB_BEFORE"
    # shellcheck disable=SC2086
    node "$here/web_semantics_bench.mjs" "$WEB_SITE" "$WEB_NODE_MODULES" $semantics_before || status=1
    echo
    echo "== The browser build in each engine (Chromium, Firefox ESR, WebKitGTK), side by side"
    node "$here/web_engines_bench.mjs" "$WEB_SITE" "$WEB_NODE_MODULES" || status=1
else
    echo "  (no browser build: make bench builds it with make web)"
fi

# The browser build as a phone on a mobile network gets it, over the server of
# make web-serve; beside the demo site, the site of the demo edition recorded as
# a reciter delivers it (44.1 kHz, 16-bit), for the size of its offline copy,
# put into a site as make web puts the demo's (tools/web_site.sh).
echo
echo "== The browser build as a phone on Slow 4G gets it (headless Chromium, CPU 4x and 6x)"
if [ -n "${WEB_SITE:-}" ] && [ -f "$WEB_SITE/hadith-reader.wasm" ] && [ -d "${WEB_NODE_MODULES:-}" ] &&
   [ -d "${WEB_BENCH_NODE_MODULES:-}" ]; then
    real=-
    source=""
    for dir in "$build/demo-edition-source" build/demo-edition-source; do
        if [ -d "$dir/hadith" ]; then source=$dir; break; fi
    done
    made="$build/real-sized"
    if [ -n "$source" ] && [ -x "$build/bench/real_sized_edition" ] && [ -x "$build/tools/pack/hadith-pack" ] &&
       [ -x "$build/tools/hadith-web-pack" ]; then
        rm -rf "$made/site"
        if "$build/bench/real_sized_edition" "$source" "$made/source" >/dev/null &&
           "$build/tools/pack/hadith-pack" build --quiet "$made/source" "$made/pack" &&
           mkdir -p "$made/site" && (cd "$WEB_SITE" && tar --exclude=./pack -cf - .) | (cd "$made/site" && tar -xf -) &&
           sh "$here/../tools/web_site.sh" "$build" "$made/pack" "$made/source" "$made/site" >/dev/null; then
            real="$made/site"
            echo "real-sized edition: site $(du -sm "$made/site" | cut -f1) MB in $made/site ($(find "$made/site" -type f | wc -l) files)"
        else
            echo "  (the real-sized edition could not be made: its figures are not measured)"
        fi
    else
        echo "  (real_sized_edition, hadith-pack or hadith-web-pack not built: the real-sized edition is not measured)"
    fi
    node "$here/web_phone_bench.mjs" "$WEB_SITE" "$real" "$WEB_NODE_MODULES" "$WEB_BENCH_NODE_MODULES" || status=1
else
    echo "  (no browser build or no bench node modules: make bench builds and installs them)"
fi

# What the canvas's backing store costs: the phone's ratio against the width
# of the pack's pictures, on the 2D canvas and the software GPU.
echo
echo "== The canvas's backing store on a phone (headless Chromium, CPU 4x)"
if [ -n "${WEB_SITE:-}" ] && [ -f "$WEB_SITE/hadith-reader.wasm" ] && [ -d "${WEB_NODE_MODULES:-}" ]; then
    node "$here/web_canvas_bench.mjs" "$WEB_SITE" "$WEB_NODE_MODULES" || status=1
else
    echo "  (no browser build: make bench builds it with make web)"
fi
exit $status
