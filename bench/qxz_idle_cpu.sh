#!/bin/sh
# Measures the CPU the game uses while it waits at its title screen: starts qxz
# at scale 2 in a virtual X server with the dummy audio driver, lets it settle,
# then reads its CPU time over SECONDS seconds and prints it as a share of one core.
#
#   bench/qxz_idle_cpu.sh BUILD_DIR [SECONDS]     (BUILD_DIR holds bin/qxz and bin/qxdata)
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
"$build/bin/qxdata" build "$work" --src "$root/data-src" >/dev/null
cp "$build/bin/qxz" "$work/"
# The configuration record: keyboard pads, default keys, volumes 25/50, window size 0
# (double), English.
{
  printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
  printf '\310\0\320\0\313\0\315\0\054\0\055\0\056\0\036\0\037\0\040\0\020\0\021\0'
  for j in 1 2 3 4; do printf '\0\0\1\0\2\0\0\0\0\0\0\0\0\0\0\0'; done
  printf '\031\0\062\0\002\0\0\0\2\0\0\0\0\0\0\0'
} >"$work/data/qxcfg.vek"
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/qxz" >"$work/game.log" 2>&1 &
sleep 5
pid=$(pgrep -n -f "$work/qxz" || true)
[ -n "$pid" ] || { echo "qxz did not start" >&2; cat "$work/game.log" >&2; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
echo "qxz idle at the title, scale 2: $(( (after - before) * 1000 / (hz * seconds) / 10 )).$(( (after - before) * 1000 / (hz * seconds) % 10 )) % of a core over ${seconds} s"
