#!/usr/bin/env bash
# How long each test program of a build takes to list its tests, as ctest's test
# discovery runs it: with no display at all (no DISPLAY; no QT_QPA_PLATFORM unless
# PLATFORM names one, as scripts/test names offscreen) and the sanitizer settings of
# scripts/test. Prints one line per program, slowest first: seconds, exit code,
# program. A program that cannot list its tests without a display, or that needs a
# second for it, shows here.
#
#   tests/scripts/listing_times.sh BUILD_DIR [ROUNDS [PLATFORM]]
#   (the best of ROUNDS runs, default 3)
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
[ -z "${3:-}" ] || export QT_QPA_PLATFORM=$3
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

# One listing of program $1: its seconds of wall time and of processor time (user and
# system; on a busy machine the wall time is mostly the wait for a processor), and its
# exit code.
listing() {
  local code=0
  (cd "$build" && /usr/bin/time -f '%e %U %S' -o "$XDG_RUNTIME_DIR/time" \
    "$1" --gtest_list_tests >/dev/null 2>&1) || code=$?
  read -r wall user system <<<"$(tail -n 1 "$XDG_RUNTIME_DIR/time")"
  echo "$wall $(echo "$user + $system" | bc) $code"
}

echo "    wall     cpu  code  program (best of $rounds)"
for program in "$build"/bin/*_test "$build"/bin/online_*session_peers; do
  [ -x "$program" ] || continue
  best_wall=
  best_cpu=
  for ((i = 0; i < rounds; ++i)); do
    read -r wall cpu code <<<"$(listing "$program")"
    if [ -z "$best_wall" ] || [ "$(echo "$wall < $best_wall" | bc)" = 1 ]; then
      best_wall=$wall
    fi
    if [ -z "$best_cpu" ] || [ "$(echo "$cpu < $best_cpu" | bc)" = 1 ]; then
      best_cpu=$cpu
    fi
  done
  printf '%8.2f  %6.2f  %4d  %s\n' "$best_wall" "$best_cpu" "$code" "$(basename "$program")"
done | sort -k1,1 -rn
