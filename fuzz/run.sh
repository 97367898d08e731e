#!/usr/bin/env bash
# Runs each fuzzing target for a while and says what it found.
#   fuzz/run.sh BUILD_DIR SECONDS
# New corpus entries go to BUILD_DIR/corpus/<target>, with the seeds in the
# tree read beside them and never written; findings go to
# BUILD_DIR/findings/<target>/, the whole output to BUILD_DIR/logs/<target>.log.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?build dir}" && pwd)"
seconds="${2:-60}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
for target in fuzz_command_line fuzz_world_text fuzz_saved_game; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$build/logs"
    extra=()
    if [ -f "$here/${target#fuzz_}.dict" ]; then
        extra+=("-dict=$here/${target#fuzz_}.dict")
    fi
    seeds=("$here/corpus/$target")
    if [ "$target" = fuzz_world_text ]; then
        # The shipped world is the one seed, read where the build reads it.
        cp "$here/../src/world/world.txt" "$corpus/shipped_world.txt"
        seeds=()
    elif [ "$target" = fuzz_command_line ]; then
        # The winning walk, from the one file that keeps it.
        cp "$here/../tests/data/winning-walk.txt" "$corpus/winning_walk"
    fi
    before=$(ls "$findings" | wc -l)
    start=$SECONDS
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/" "${extra[@]}" "$corpus" "${seeds[@]}" \
        >"$log" 2>&1
    status=$?
    took=$((SECONDS - start))
    after=$(ls "$findings" | wc -l)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -eq 0 ] && [ "$after" -eq "$before" ]; then
        verdict="nothing found"
    else
        verdict="FOUND something (exit $status): see $log and $findings/"
        failed=1
    fi
    printf '%-18s %4s s  %10s executions  %s\n' "$target" "$took" "${runs:-?}" "$verdict"
    grep -E '^Done [0-9]+ runs' "$log" | sed 's/^/    libFuzzer: /'
done
exit "$failed"
