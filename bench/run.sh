#!/bin/sh
# Runs every benchmark that was built and prints its figures with their targets.
set -u
build=${BENCH_BUILD:-build-bench}
status=0
run() {
    program=$1
    shift
    if [ -x "$build/bench/$program" ]; then
        "$build/bench/$program" "$@" || status=1
    else
        echo "($program not built: the pieces it needs have not landed yet)"
    fi
}
echo "== Frame step"
run frame_bench --benchmark_min_time=0.5
exit $status
