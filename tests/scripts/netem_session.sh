#!/usr/bin/env bash
# Two headless game peers (qxpeer, one process each, paced) play a match in a
# private network namespace whose loopback loses, delays and reorders packets
# with tc netem, then their per-frame logs are compared: both must reach the
# end of the match, and from the last resynchronisation on (none at all, when
# the peers stayed in step) every frame both logged must carry the same match
# hash. It needs an unprivileged user and network namespace (unshare -rn) and
# the kernel's sch_netem; where the machine has either missing, or the build's
# edition has no online play, it says so and exits 77 (skipped).
#
#   tests/scripts/netem_session.sh BUILD_DIR [NETEM_OPTIONS]
#   (default options: "delay 5ms 2ms loss 5% reorder 25% 50%")
set -euo pipefail
readonly kSkipped=77
build=$(cd "$1" && pwd)
netem=${2:-delay 5ms 2ms loss 5% reorder 25% 50%}
. "$(dirname "$0")/peer_pair.sh"

skip() {
  echo "netem_session: skipped: $*"
  exit $kSkipped
}

# Outside the namespace: check what is needed, then run this script again inside a new one.
if [ -z "${QX_NETEM_INSIDE:-}" ]; then
  . "$(dirname "$0")/edition.sh"
  online_play_in "$build" || skip "$kNotInEdition"
  [ -x "$build/bin/qxpeer" ] || { echo "netem_session: $build/bin/qxpeer is missing" >&2; exit 2; }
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

pair_begin "$build"
run_pair netem "" ""

# From the last resynchronisation (the last frame counter jump) on, the logs must agree.
compare_logs() {
  awk -v jump=$kResyncJump '
    FNR == NR { guest[$1] = $5; next }
    FNR > 1 && $1 >= last + jump { from = $1 }
    { last = $1; host[$1] = $5 }
    END {
      for (f in host) if (f + 0 >= from && (f in guest)) { both++; if (host[f] != guest[f]) apart++ }
      printf "%d %d %d\n", from, both, apart
    }' "$work/netem.guest.log" "$work/netem.host.log"
}
read -r from both apart <<<"$(compare_logs)"
resyncs=$(grep -c '^resync ' "$work/netem.host.out" || true)
echo "netem_session: $resyncs resyncs; from frame $from, $both frames on both, $apart apart"
[ "$both" -gt 0 ] || pair_fail netem "the logs share no frame"
[ "$apart" -eq 0 ] || pair_fail netem "$apart frames differ after the last resynchronisation"
echo "netem_session: passed"
