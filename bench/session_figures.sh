#!/usr/bin/env bash
# The figures of a lock-step session between two headless game peers (qxpeer,
# one process each, paced at 60 frames a second) on 127.0.0.1, beside the
# transport's key_exchange_bench:
#   - bytes per second per guest during the match, each way: what the sockets
#     were handed between the match's first frame of play and its end (the
#     peers' counting shim, which makes no faults), plus 28 bytes of UDP and
#     IPv4 headers a message as the transport's figures count them, over the
#     wall-clock time between the two;
#   - frames from a forced desync to resynchronised, for each trigger (one of
#     the guest's players moved aside, and the guest's snapshot test): the host's
#     frames from the trigger to the first frame after the resynchronisation at
#     which both peers' match hashes agree, with the frames to the host's
#     mismatch flag (its resync mode turning 1) and the frames it held its
#     logic (mode 1).
# Prints one line a figure; exits 1 when a run fails.
#
#   bench/session_figures.sh BUILD_DIR [TRIGGER_FRAME]   (BUILD_DIR holds bin/qxpeer)
set -euo pipefail
trigger=${2:-1500}
readonly kHeaderBytes=28     # UDP and IPv4 headers of one datagram
readonly kCountOnly=seed=1   # the shim with no faults: it only counts
. "$(dirname "$0")/../tests/scripts/peer_pair.sh"
pair_begin "$1"

# Each line of stdin with the wall-clock time before it.
stamp() {
  while IFS= read -r line; do
    echo "$(date +%s.%N) $line"
  done
}

# A session whose peers count what they send, each line of theirs timed.
run_session() {
  run_pair "$1" "--net-faults $kCountOnly $2" "--net-faults $kCountOnly $3" stamp
}

# Bytes a second one peer sent during the match: "B/s messages/s".
match_rate() {
  grep ' traffic ' "$1" | awk -v h=$kHeaderBytes '
    NR == 1 { t0 = $1; m0 = $3; b0 = $4 }
    NR == 2 {
      s = $1 - t0
      m = $3 - m0
      printf "%.0f B/s (%.1f messages/s, %.0f s)", (($4 - b0) + h * m) / s, m / s, s
    }'
}

# From the trigger at frame $3 of the host's log $1 and the guest's log $2 (lines "Loop_c
# scene hash mode snapshot-hash"): "to-flag held total" in the host's frames, or nothing when
# the host raised no mismatch flag within kFlagLimit frames of the trigger.
readonly kFlagLimit=600
readonly kModeHeld=1  # the resync mode in which the host holds its logic
resync_frames() {
  # The host's held lines already carry the counter the match goes on from (its old one plus
  # kResyncJump); the first line after them on which both peers agree ends the repair.
  awk -v t="$3" -v limit=$kFlagLimit -v held_mode=$kModeHeld '
    FNR == NR { guest[$1] = $5; next }
    !start && $1 >= t { start = FNR }
    start && !flag && $4 == held_mode { flag = FNR }
    start && !flag && FNR - start > limit { exit }
    flag && $4 == held_mode { held++ }
    flag && $4 != held_mode && ($1 in guest) && guest[$1] == $5 {
      printf "%d %d %d\n", flag - start, held, FNR - start
      exit
    }' "$2" "$1"
}

resyncs() {
  grep -c 'resync ' "$1" || true
}

echo "session_figures: a match without triggers"
run_session plain "" ""
echo "bytes per second per guest in the match, guest to host: $(match_rate "$work/plain.guest.out")"
echo "bytes per second per guest in the match, host to guest: $(match_rate "$work/plain.host.out")"
echo "resynchronisations without a trigger: $(resyncs "$work/plain.host.out")"

echo "session_figures: the two triggers at frame $trigger (side by side)"
run_session shift "" "--player-x $trigger" &
shift_run=$!
run_session snapshot "" "--snapshot-test $trigger" &
snapshot=$!
wait $shift_run
wait $snapshot
for name in shift snapshot; do
  at=$(sed -n 's/.* \(player-x\|snapshot-test\) at //p' "$work/$name.host.out" "$work/$name.guest.out")
  [ -n "$at" ] || { echo "$name: the trigger never fired" >&2; exit 1; }
  figures=$(resync_frames "$work/$name.host.log" "$work/$name.guest.log" "$at")
  runs="$(resyncs "$work/$name.host.out") resyncs in the run"
  if [ -z "$figures" ]; then
    echo "frames from a forced desync ($name at $at) to resynchronised: none; no mismatch" \
      "within $kFlagLimit frames ($runs)"
    continue
  fi
  read -r to_flag held total <<<"$figures"
  echo "frames from a forced desync ($name at $at) to resynchronised: $total" \
    "($to_flag to the host's mismatch flag, $held held; $runs)"
done
