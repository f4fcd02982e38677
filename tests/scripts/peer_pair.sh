# Two headless game peers (qxpeer) in one direct room on 127.0.0.1, a host and a
# guest, each a paced process with its own program folder, for the scripts that
# run whole sessions. Sourced:
#
#   . tests/scripts/peer_pair.sh; pair_begin BUILD_DIR
#   run_pair NAME "HOST OPTIONS" "GUEST OPTIONS" [FILTER]
#
# pair_begin makes the work folder $work (removed at the exit, with any peer still
# running) and sets $peer; run_pair runs both to the end of their match and leaves
# $work/NAME.{host,guest}.out (their stdout through FILTER, a command; cat by default)
# and $work/NAME.{host,guest}.log (their per-frame logs). A peer that fails or plays no
# match ends the script with code 1.
readonly kPairHostSeed=11
readonly kPairGuestSeed=777
readonly kPairGuestKeys=2
readonly kPairRoomWaitSeconds=60
# A resynchronised match goes on this many frames later (the logs' frame counter jumps).
readonly kResyncJump=1000

pair_begin() {
  peer=$1/bin/qxpeer
  [ -x "$peer" ] || { echo "$peer is missing" >&2; exit 2; }
  work=$(mktemp -d)
  pair_pids=()
  trap pair_end EXIT
  export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
}

pair_end() {
  for pid in "${pair_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}

pair_fail() {
  local name=$1
  shift
  echo "$name: $*" >&2
  for side in host guest; do
    echo "--- $side" >&2
    cat "$work/$name.$side.out" >&2 || true
  done
  exit 1
}

run_pair() {
  local name=$1 host_options=$2 guest_options=$3 filter=${4:-cat} port host guest
  local until=$((SECONDS + kPairRoomWaitSeconds))
  # shellcheck disable=SC2086
  "$peer" --dir "$work/$name.host" --host 0 --seed $kPairHostSeed --log "$work/$name.host.log" \
    $host_options 2>&1 | $filter >"$work/$name.host.out" &
  host=$!
  pair_pids+=($host)
  until grep -q 'room port ' "$work/$name.host.out" 2>/dev/null; do
    [ $SECONDS -lt $until ] || pair_fail "$name" "the host built no room"
    sleep 0.1
  done
  port=$(sed -n 's/.*room port //p' "$work/$name.host.out")
  # shellcheck disable=SC2086
  "$peer" --dir "$work/$name.guest" --join "127.0.0.1:$port" --seed $kPairGuestSeed \
    --keys $kPairGuestKeys --log "$work/$name.guest.log" $guest_options 2>&1 |
    $filter >"$work/$name.guest.out" &
  guest=$!
  pair_pids+=($guest)
  wait $guest || pair_fail "$name" "the guest failed"
  wait $host || pair_fail "$name" "the host failed"
  for side in host guest; do
    grep -q 'done$' "$work/$name.$side.out" || pair_fail "$name" "the $side played no match"
  done
}
