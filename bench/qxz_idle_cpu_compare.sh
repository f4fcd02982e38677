#!/bin/sh
# Two builds of the game side by side in one run: qxz_idle_cpu.sh measures
# each of them once per round, the rounds alternating between them so that a
# machine that gets busier or quieter meanwhile weighs on both alike; then one
# table shows the median of the rounds for every place, qxz's CPU and the X
# server's beside it, as a share of one core.
#
#   bench/qxz_idle_cpu_compare.sh BEFORE_BUILD AFTER_BUILD [SECONDS] [ROUNDS]
#
# Each BUILD holds bin/qxz and bin/qxdata (a Release build, e.g. build/rel).
set -eu
before=$1
after=$2
seconds=${3:-20}
rounds=${4:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per place and build: "place|build|qxz|x".
round=1
while [ "$round" -le "$rounds" ]; do
  for side in before after; do
    if [ "$side" = before ]; then build=$before; else build=$after; fi
    "$here/qxz_idle_cpu.sh" "$build" "$seconds" 1 |
      sed -n 's/^qxz at \(.*\): \([0-9.]*\) % of a core (X server \([0-9.]*\) %).*/\1|'"$side"'|\2|\3/p' \
        >>"$work/lines"
  done
  round=$((round + 1))
done

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
pick() { grep -F "$1|$2|" "$work/lines" | cut -d'|' -f"$3" | median; }

echo "median of $rounds rounds over $seconds s, % of one core (X server's beside)"
printf '%-32s %16s %16s\n' "place" "before" "after"
cut -d'|' -f1 "$work/lines" | awk '!seen[$0]++' | while read -r place; do
  printf '%-32s %8s (%5s) %8s (%5s)\n' "$place" \
    "$(pick "$place" before 3)" "$(pick "$place" before 4)" \
    "$(pick "$place" after 3)" "$(pick "$place" after 4)"
done
