#!/usr/bin/env bash
# Two headless game peers (qxpeer, one process each, paced) play a match in a
# private network namespace whose loopback loses, delays and reorders packets
# with tc netem, then their per-frame logs are compared: both must reach the
# end of the match, and from the last resynchronisation on (none at all, when
# the peers stayed in step) every frame both logged must carry the same match
# hash. It needs an unprivileged user and network namespace (unshare -rn) and
# the kernel's sch_netem; where the machine has either missing it says so and
# exits 77 (skipped).
#
#   tests/scripts/netem_session.sh BUILD_DIR [NETEM_OPTIONS]
#   (default options: "delay 5ms 2ms loss 5% reorder 25% 50%")
set -euo pipefail
readonly kSkipped=77
build=$(cd "$1" && pwd)
netem=${2:-delay 5ms 2ms loss 5% reorder 25% 50%}
peer=$build/bin/qxpeer
readonly kRoomWaitSeconds=60
readonly kHostSeed=11
readonly kGuestSeed=777
readonly kGuestKeys=2
readonly kResyncJump=1000  # a resynchronised match goes on 1000 frames later

skip() {
  echo "netem_session: skipped: $*"
  exit $kSkipped
}

# Outside the namespace: check what is needed, then run this script again inside a new one.
if [ -z "${QX_NETEM_INSIDE:-}" ]; then
  [ -x "$peer" ] || { echo "netem_session: $peer is missing" >&2; exit 2; }
  command -v unshare >/dev/null || skip "unshare is missing"
  command -v tc >/dev/null || skip "tc is missing (iproute2)"
  command -v ip >/dev/null || skip "ip is missing (iproute2)"
  unshare -rn true 2>/dev/null || skip "this machine gives no private network namespace (unshare -rn)"
  # shellcheck disable=SC2086
  unshare -rn sh -c "ip link set lo up && tc qdisc add dev lo root netem $netem" 2>/dev/null ||
    skip "tc netem is not available here (the kernel's sch_netem module, or the options '$netem')"
  exec unshare -rn env QX_NETEM_INSIDE=1 "$0" "$@"
fi

ip link set lo up
# shellcheck disable=SC2086
tc qdisc add dev lo root netem $netem
echo "netem_session: loopback: $(tc qdisc show dev lo)"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

fail() {
  echo "netem_session: $*" >&2
  for side in host guest; do
    echo "--- $side" >&2
    cat "$work/$side.out" >&2 || true
  done
  exit 1
}

"$peer" --dir "$work/host" --host 0 --seed $kHostSeed --log "$work/host.log" >"$work/host.out" 2>&1 &
host=$!
pids+=($host)
until=$((SECONDS + kRoomWaitSeconds))
until grep -q '^room port ' "$work/host.out"; do
  [ $SECONDS -lt $until ] || fail "the host built no room"
  sleep 0.1
done
port=$(sed -n 's/^room port //p' "$work/host.out")
"$peer" --dir "$work/guest" --join "127.0.0.1:$port" --seed $kGuestSeed --keys $kGuestKeys \
  --log "$work/guest.log" >"$work/guest.out" 2>&1 &
guest=$!
pids+=($guest)
wait $guest || fail "the guest failed"
wait $host || fail "the host failed"
for side in host guest; do
  grep -q '^done$' "$work/$side.out" || fail "the $side did not play the match to its end"
done

# From the last resynchronisation (the last frame counter jump) on, the logs must agree.
compare_logs() {
  awk -v jump=$kResyncJump '
    FNR == NR { guest[$1] = $5; next }
    FNR > 1 && $1 >= last + jump { from = $1 }
    { last = $1; host[$1] = $5 }
    END {
      for (f in host) if (f >= from && (f in guest)) { both++; if (host[f] != guest[f]) apart++ }
      printf "%d %d %d\n", from, both, apart
    }' "$work/guest.log" "$work/host.log"
}
read -r from both apart <<<"$(compare_logs)"
resyncs=$(grep -c '^resync ' "$work/host.out" || true)
echo "netem_session: $resyncs resyncs; from frame $from, $both frames on both, $apart apart"
[ "$both" -gt 0 ] || fail "the logs share no frame"
[ "$apart" -eq 0 ] || fail "$apart frames differ after the last resynchronisation"
echo "netem_session: passed"
