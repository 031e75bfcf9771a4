#!/bin/sh
# Runs every benchmark that was built and prints its figures with their targets.
# The drawing, start-up and memory figures use the generated demo content pack.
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
exit $status
