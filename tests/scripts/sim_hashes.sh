#!/bin/sh
# Plays 20 seeded computer matches with qxsim and prints their hash lines, so
# that two builds of the simulation can be compared line for line.
#
#   tests/scripts/sim_hashes.sh BUILD_DIR                 print the lines
#   tests/scripts/sim_hashes.sh BUILD_DIR EXPECTED_FILE   compare with a stored run
#
# BUILD_DIR holds bin/qxsim and bin/qxdata (a release tree); the data pack is
# built into a temporary folder from data-src/. Each match prints a hash every
# 300 frames and its result line; seed 2 is also played as teams 14,3 at level 2.
set -eu
build=$1
expected=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
qxsim=$build/bin/qxsim
qxdata=$build/bin/qxdata
for tool in "$qxsim" "$qxdata"; do
  if [ ! -x "$tool" ]; then
    echo "sim_hashes: $tool is missing" >&2
    exit 2
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$qxdata" build "$work" --src "$root/data-src" >/dev/null
run() {
  echo "== $*"
  "$qxsim" --data "$work" --hash-every 300 "$@"
}
{
  seed=1
  while [ $seed -le 20 ]; do
    run --seed $seed
    seed=$((seed + 1))
  done
  run --seed 2 --teams 14,3 --level 2
} >"$work/lines.txt"
if [ -z "$expected" ]; then
  cat "$work/lines.txt"
  exit 0
fi
if diff -u "$expected" "$work/lines.txt" >"$work/diff.txt"; then
  echo "sim_hashes: all $(grep -c '^result' "$work/lines.txt") matches identical"
  exit 0
fi
head -40 "$work/diff.txt"
echo "sim_hashes: hash lines differ" >&2
exit 1
