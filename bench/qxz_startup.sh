#!/bin/sh
# How long the game takes from its start to its first frame, with every sound
# bank a full game carries (sound_bench's stand-in banks over the data pack's
# own): qxz --frames=2 in a virtual X server of its own with the dummy audio
# driver. Two figures per run: when the first frame reached the X server, as
# the game says at its end (seconds since the kernel started its process, up
# to 10 ms long), and the time from the start to its exit, timed here, which
# holds the second frame and the close too and is an upper bound. The second
# frame gives the first one's paint time to happen: a run ended at once after
# its first frame's window jobs may close before the window has painted it.
# Prints every run and the medians, in seconds.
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
: >"$work/shown"
run=1
while [ "$run" -le "$runs" ]; do
  start=$(now)
  "$work/qxz" --frames=2 >"$work/game.log" 2>&1 || { echo "qxz failed" >&2; cat "$work/game.log" >&2; exit 1; }
  end=$(now)
  echo "$start $end" | awk '{printf "%.3f\n", $2 - $1}' >>"$work/times"
  sed -n 's/.*first frame at the window system \([0-9.]*\) s after the start.*/\1/p' "$work/game.log" >>"$work/shown"
  [ "$(wc -l <"$work/shown")" -eq "$run" ] ||
    { echo "qxz did not say when its first frame was shown" >&2; cat "$work/game.log" >&2; exit 1; }
  run=$((run + 1))
done
each() { tr '\n' ' ' <"$1"; }
median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "qxz from its start to its first frame at the X server, every sound bank: median $(median "$work/shown") s of $runs; runs: $(each "$work/shown")"
echo "qxz from its start to its exit after two frames (upper bound): median $(median "$work/times") s of $runs; runs: $(each "$work/times")"
