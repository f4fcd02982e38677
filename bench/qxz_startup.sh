#!/bin/sh
# How long the game takes from its start to its first frame, with every sound
# bank a full game carries (sound_bench's stand-in banks over the data pack's
# own): qxz --frames=1 in a virtual X server of its own with the dummy audio
# driver, timed from the start to its exit after the first frame has been
# drawn, so the figure holds the close too and is an upper bound. Prints every
# run and the median, in seconds.
#
#   bench/qxz_startup.sh BUILD_DIR [RUNS]   (BUILD_DIR holds bin/qxz, bin/qxdata and bin/sound_bench)
set -eu
build=$(cd "$1" && pwd)
runs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
xpid=""
trap '[ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$build/bin/qxdata" build "$work" --src "$root/data-src" >/dev/null
"$build/bin/sound_bench" --write-banks="$work" >/dev/null
cp "$build/bin/qxz" "$work/"
. "$root/tests/scripts/config_record.sh"
write_config_record "$work/data/qxcfg.vek" 0   # scale 2
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work"
chmod 700 "$work"

. "$root/bench/virtual_x.sh"
start_virtual_x "$work/x.log"

now() { date +%s.%N; }
: >"$work/times"
run=1
while [ "$run" -le "$runs" ]; do
  start=$(now)
  "$work/qxz" --frames=1 >"$work/game.log" 2>&1 || { echo "qxz failed" >&2; cat "$work/game.log" >&2; exit 1; }
  end=$(now)
  echo "$start $end" | awk '{printf "%.3f\n", $2 - $1}' >>"$work/times"
  run=$((run + 1))
done
each=$(tr '\n' ' ' <"$work/times")
median=$(sort -n "$work/times" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
echo "qxz from its start to its exit after the first frame, every sound bank: median $median s of $runs; runs: $each"
