#!/usr/bin/env bash
# The session tests on a loaded machine: runs the ctest label "session" RUNS times
# in a row in BUILD_DIR (the Debug sanitizer build) while stress-ng keeps every
# core busy (three CPU hogs a core), and prints, for each run, the tests that
# passed and failed and what the peers waited for their members' inputs: the
# frames each peer (0 the host) held in all, and the longest single hold. Not
# part of CI: it loads the whole machine for as long as it runs.
#
#   tests/scripts/session_loaded.sh BUILD_DIR [RUNS] [JOBS]
#   (RUNS: 5 when not given; JOBS: the tests ctest runs at once, 4 when not given)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
jobs=${3:-4}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
command -v stress-ng >/dev/null || {
  echo "session_loaded: stress-ng is missing (apt-get install stress-ng)" >&2
  exit 2
}
logs=$(mktemp -d)
hogs=$((3 * $(nproc)))
stress-ng --cpu "$hogs" --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null; wait "$stress_pid" 2>/dev/null || true' EXIT
echo "session_loaded: $hogs CPU hogs on $(nproc) cores, $runs runs, logs in $logs"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$source_dir/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)

failed_runs=0
for run in $(seq 1 "$runs"); do
  log=$logs/run$run.log
  start=$(date +%s)
  if ctest --test-dir "$build" -L session -j "$jobs" -V >"$log" 2>&1; then
    verdict=passed
  else
    verdict=FAILED
    failed_runs=$((failed_runs + 1))
  fi
  seconds=$(($(date +%s) - start))
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  echo "run $run: $verdict in ${seconds}s, load $load"
  grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log" | sed 's/^/  /' || true
  # "N: hold figures: peer P holds H frames F longest L", one line a peer of a whole-room test.
  grep -o 'hold figures: peer [0-9]* holds [0-9]* frames [0-9]* longest [0-9]*' "$log" |
    awk '{ peer = $4; holds[peer] += $6; frames[peer] += $8; if ($10 > longest[peer]) longest[peer] = $10 }
         END { for (p in frames) printf "  peer %s: %d holds, %d frames held, longest %d frames\n", p, holds[p], frames[p], longest[p] }' |
    sort
done
echo "session_loaded: $((runs - failed_runs)) of $runs runs passed"
[ "$failed_runs" -eq 0 ]
