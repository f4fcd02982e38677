#!/bin/sh
# Measures the CPU the game uses where a player waits or watches: the title,
# the mode select and a watched match (the attract demo), at scale 2 and at
# scale 1, each in a virtual X server of its own with the dummy audio driver.
# For each place it reads the CPU time of qxz and of the X server over SECONDS
# seconds and prints both as a share of one core; with RUNS above 1 it prints
# every run and the median.
#
#   bench/qxz_idle_cpu.sh BUILD_DIR [SECONDS] [RUNS]   (BUILD_DIR holds bin/qxz and bin/qxdata)
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-20}
runs=${3:-3}
settle=5       # seconds from the start to the title
scene_wait=6   # seconds for a scene change to finish
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pid=""
xpid=""
stop() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  pid=""
  xpid=""
}
trap 'stop; rm -rf "$work"' EXIT
"$build/bin/qxdata" build "$work" --src "$root/data-src" >/dev/null
cp "$build/bin/qxz" "$work/"
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work"

# The configuration record (button 1 is Z, button 2 is X) with the window size
# of scale $1.
. "$root/tests/scripts/config_record.sh"
. "$root/bench/virtual_x.sh"
write_config() {
  if [ "$1" = 2 ]; then size=0; else size=1; fi
  write_config_record "$work/data/qxcfg.vek" "$size"
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# Tenths of a percent of one core used between two tick counts over the measuring time.
share() { echo $(( ($2 - $1) * 1000 / (hz * seconds) )); }
tenths() { echo "$(( $1 / 10 )).$(( $1 % 10 ))"; }

# Starts a virtual X server and the game in it, at the title.
start() {
  start_virtual_x "$work/x.log"
  "$work/qxz" >"$work/game.log" 2>&1 &
  pid=$!
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || { echo "qxz did not start" >&2; cat "$work/game.log" >&2; exit 1; }
  # Keys go to the window that has the focus; there is no window manager to give it.
  window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Holds a key down long enough for a frame to see it.
press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}

# Presses a key, lets the scene change, and measures; prints "game x_server" in tenths.
press_and_measure() {
  [ -z "$1" ] || { press "$1"; sleep "$scene_wait"; }
  game0=$(ticks "$pid")
  x0=$(ticks "$xpid")
  sleep "$seconds"
  game1=$(ticks "$pid")
  x1=$(ticks "$xpid")
  echo "$(share "$game0" "$game1") $(share "$x0" "$x1")"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for scale in 2 1; do
  write_config "$scale"
  : >"$work/title" && : >"$work/select" && : >"$work/match"
  run=1
  while [ "$run" -le "$runs" ]; do
    start
    press_and_measure "" >>"$work/title"
    press_and_measure z >>"$work/select"   # button 1: the mode select
    press x                                  # button 2: back to the title
    sleep "$scene_wait"
    press_and_measure x >>"$work/match"    # button 2 at the title: the attract demo
    stop
    run=$((run + 1))
  done
  for place in title select match; do
    case $place in
      title) name="the title" ;;
      select) name="the mode select" ;;
      match) name="a watched match" ;;
    esac
    game=$(cut -d' ' -f1 "$work/$place" | median)
    x=$(cut -d' ' -f2 "$work/$place" | median)
    each=$(cut -d' ' -f1 "$work/$place" | while read -r v; do printf ' %s' "$(tenths "$v")"; done)
    echo "qxz at $name, scale $scale: $(tenths "$game") % of a core (X server $(tenths "$x") %)," \
      "median of $runs over ${seconds} s; runs:$each"
  done
done
