#!/usr/bin/env bash
# Whether the tests pin the lock-step core down: each row below makes one small change to the
# game's code (a comparison turned, a check dropped), builds only the programs that row's tests
# need, runs those tests and reports whether they caught it. Every change is made in a scratch
# copy of this checkout (build/mutants/tree, built in its own build/asan with the same options
# as scripts/test, so ccache serves the unchanged objects): the checkout and its builds are
# never touched, whatever stops the run. A developer's tool, not part of CI; the rows of whole
# sessions take minutes each.
#
#   tests/scripts/lock_step_mutants.sh [--rows 1,5,...] [--units] [--tests REGEX] [--rev REV]
#                                       [--jobs N]
#     --rows   only these rows (their numbers as the table prints them)
#     --units  leave out the rows whose tests are whole sessions
#     --tests  run the tests matching REGEX for every row in place of the row's own
#     --rev    copy this commit instead of the checkout as it stands (to see what the tests of
#              an earlier commit caught)
#     --jobs   build jobs (default: the number of cores)
#
# Before the rows, the tests of every row run once on the unchanged copy: a row is worth
# nothing if its tests fail without the change. A row whose text to change is no longer in its
# file (the code moved on) says "stale" and must be brought up to date.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$root/build/mutants
tree=$scratch/tree
build=$tree/build/asan
only_rows=""
units_only=0
tests_override=""
rev=""
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --rows) only_rows=,$2, && shift 2 ;;
    --units) units_only=1 && shift ;;
    --tests) tests_override=$2 && shift 2 ;;
    --rev) rev=$2 && shift 2 ;;
    --jobs) jobs=$2 && shift 2 ;;
    *) echo "lock_step_mutants: unknown option $1" >&2 && exit 2 ;;
  esac
done

# ---- the rows: file, what the change does, the text, its changed form, kind, targets, tests ----
files=() whats=() olds=() news=() kinds=() targets=() tests=()
row() {
  files+=("$1") whats+=("$2") olds+=("$3") news+=("$4") kinds+=("$5") targets+=("$6") tests+=("$7")
}
ring=src/data/input_ring.cpp
ring_tests='^TInputRing\.'
row $ring "a later record overwrites a frame's input" \
  'if (slot.Frame < frame) {' 'if (slot.Frame <= frame) {' \
  unit data_input_ring_test "$ring_tests"
row $ring "only the newest of a record's 15 inputs taken" \
  'for (int32_t k = 0; k < kRcvInputCount; ++k) {' 'for (int32_t k = 0; k < 1; ++k) {' \
  unit data_input_ring_test "$ring_tests"
row $ring "Merge takes nothing" \
  'if (slot.Frame > 0) {' 'if (slot.Frame < 0) {' \
  unit data_input_ring_test "$ring_tests"
row $ring "Has answers for a newer frame in the frame's place" \
  '.Frame == frame;' '.Frame >= frame;' \
  unit data_input_ring_test "$ring_tests"
row $ring "At skips its Has check" \
  'if (frame <= 0 || !Has(member, frame)) {' 'if (frame <= 0) {' \
  unit data_input_ring_test "$ring_tests"
hold_tests='^InputHold\.'
row src/online/session/input_hold.cpp "the hold checks only ahead, not played" \
  '(!inputs.Has(m, played) || !inputs.Has(m, ahead))' '(!inputs.Has(m, ahead))' \
  unit online_input_hold_test "$hold_tests"
row src/app/net/lock_step_glue_api.h "StepAheadLimit = delay + 1" \
  'return delay < kRcvInputCount - delay ? delay : kRcvInputCount - delay;' 'return delay + 1;' \
  unit online_input_hold_test "$hold_tests"
glue=src/online/session/online_lock_step_glue.cpp
row $glue "the silence limit x 100" \
  'net_.MsSinceHeard(static_cast<uint32_t>(m)) > limits_.SilenceMs' \
  'net_.MsSinceHeard(static_cast<uint32_t>(m)) > limits_.SilenceMs * 100' \
  session online_session_peers \
  '^SessionPeers\.AMemberStoppedForGoodSendsTheOtherToTheDisconnectScreen$'
row $glue "resend while held never happens" \
  'if (++held_passes_ % kResendEveryHeld == 0) {' \
  'if (++held_passes_ % kResendEveryHeld == kResendEveryHeld) {' \
  session online_session_peers \
  '^SessionPeers\.(AStalledGuestIsWaitedForThroughLoss|ARunOfLostKeyRecordsWhileBothWaitIsSentAgain)AndTheMatchEndsAlike$'
check=src/online/transport/peer_check.cpp
row $check "a guest takes a relayed sender 4" \
  'sender < static_cast<uint32_t>(kMembers)' 'sender <= static_cast<uint32_t>(kMembers)' \
  unit online_peer_check_test '^PeerCheck\.'
row $check "the host takes a guest's message naming a lower slot" \
  'if (sender != from.Slot) {' 'if (sender > from.Slot) {' \
  unit online_peer_check_test '^PeerCheck\.'
receiver=src/online/transport/net_receiver.cpp
row $receiver "a member list with Used > 1 taken" \
  'if (m.Used > kUsedFlag || (m.Used == kUsedFlag && m.Slot != slot)) {' \
  'if ((m.Used == kUsedFlag && m.Slot != slot)) {' \
  unit online_net_receiver_test '^NetReceiver\.'
row $receiver "the host's relay of one's own chat line shown again" \
  'if (!local && sender == l_.Net.OwnSlotNow())' \
  'if (!local && sender == l_.Net.OwnSlotNow() && local)' \
  unit online_net_receiver_test '^NetReceiver\.'
row src/match/catch_aim.cpp "a tie of two team-mates' keys goes to the higher member" \
  'while (j > 0 && keys[j - 1] > key) {' 'while (j > 0 && keys[j - 1] >= key) {' \
  unit match_ball_match_test '^BallMatch\.'

row $glue "a frame held for an input never gives the room up" \
  'if (held <= limits_.SilenceMs + limits_.HoldMarginMs ||' \
  'if (held <= 100 * (limits_.SilenceMs + limits_.HoldMarginMs) ||' \
  session online_session_peers \
  '^SessionPeers\.AMemberHeardFromWhoseInputsNeverComeSendsTheOtherToTheDisconnectScreen$'
row src/online/transport/turnq_net.cpp "a guest in step is shown a member the host did not start" \
  'if (in_step && !started.Has(static_cast<int32_t>(other))) {' \
  'if (false && !started.Has(static_cast<int32_t>(other))) {' \
  unit online_room_test '^Sockets/RoomTest\.AGuestInTheExchangeIsShownOnlyTheMembersTheHostStarted/'
row src/online/session/online_session_dispatcher.cpp "a newcomer is started in any scene but the match" \
  'host_.CurrentSceneNo() != scModeSelect) {' 'host_.CurrentSceneNo() == scMatch) {' \
  session online_session_peers \
  '^SessionPeers\.ANewcomerPlaysTheRoomsNextMatchInStepWithBoth\.BeforeTheHostEntersTheMatch$'
row src/app/scene/menu_sync.cpp "the menus wait for a newcomer the host did not start" \
  'return in_room && (!Online() || glb_->Keys.InExchange.Has(m));' 'return in_room;' \
  unit app_team_select_edition_test '^TeamSelectTest\.ANewcomerTheHostHasNotStartedIsNotWaitedFor$'

# ---- the scratch copy and its build ----
export CC=clang CXX=clang++
export CCACHE_BASEDIR=$tree CCACHE_NOHASHDIR=true CCACHE_DEPEND=true
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$tree/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
logs=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

selected=()
for i in "${!files[@]}"; do
  n=$((i + 1))
  [ -n "$only_rows" ] && [[ $only_rows != *,$n,* ]] && continue
  [ "$units_only" = 1 ] && [ "${kinds[$i]}" = session ] && continue
  selected+=("$i")
done
[ ${#selected[@]} -gt 0 ] || { echo "lock_step_mutants: no rows selected" >&2 && exit 2; }

tests_of() { echo "${tests_override:-${tests[$1]}}"; }

# The source files (those git keeps or would keep) are staged, then only the files whose bytes
# differ are copied into the tree, taking the time of the copy: a build of the copy never keeps
# an object older than the source it now has.
echo "lock_step_mutants: copying ${rev:-the checkout} to $tree"
stage=$scratch/stage
rm -rf "$stage" && mkdir -p "$stage" "$tree"
if [ -n "$rev" ]; then
  git -C "$root" archive "$rev" | tar -x -C "$stage"
else
  (cd "$root" && git ls-files -co --exclude-standard -z |
    tar --null --ignore-failed-read -T - -cf -) | tar -x -C "$stage"
fi
(cd "$stage" && find . -type f -print0) | while IFS= read -r -d '' f; do
  if ! cmp -s "$stage/$f" "$tree/$f"; then
    mkdir -p "$(dirname "$tree/$f")"
    cp "$stage/$f" "$tree/$f"
  fi
done
(cd "$tree" && find . -path ./build -prune -o -type f -print0) | while IFS= read -r -d '' f; do
  [ -e "$stage/$f" ] || rm -f "$tree/$f"
done
cmake -G Ninja -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON >"$logs/configure.log"

# Builds the targets of row i; false when the build fails.
build_row() {
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" --target ${targets[$1]} >"$logs/build.$1.log" 2>&1
}

# Runs the tests of row i and leaves ctest's output in $2; true when they all pass. With $3, the
# tests are stopped (and fail) that many seconds from now.
run_row() {
  local stop=()
  if [ $# -gt 2 ]; then
    stop=(--stop-time "$(date -d "+$3 seconds" +%H:%M:%S)")
  fi
  (cd "$build" && ctest --no-tests=error --output-on-failure -j "$jobs" "${stop[@]}" \
    -R "$(tests_of "$1")") >"$2" 2>&1
}

# A changed row's tests get three times what they took unchanged, and five minutes at the
# least: a change that makes a session wait for ever is caught when the time is up, not at the
# tests' own far larger bound.
kLeastBound=300
declare -A bound

# The names of the failed tests in a ctest output, one line; a test stopped at its time bound
# says so.
failed_in() {
  # A parameterised test's name is followed by "# GetParam() = ...", left out here.
  sed -n -e 's/^[[:space:]]*[0-9]* - \([^ ]*\)\( *#.*\)\? (Failed)$/\1/p' -e t \
    -e 's/^[[:space:]]*[0-9]* - \([^ ]*\)\( *#.*\)\? (\([^()]*\))$/\1 (\3)/p' "$1" | paste -sd' ' -
}

echo "lock_step_mutants: the rows' tests on the unchanged copy (logs in $logs)"
for i in "${selected[@]}"; do
  if ! build_row "$i"; then
    echo "lock_step_mutants: the unchanged copy does not build for row $((i + 1)); see $logs/build.$i.log" >&2
    exit 1
  fi
  started=$(date +%s)
  if ! run_row "$i" "$logs/baseline.$i.log"; then
    echo "lock_step_mutants: row $((i + 1))'s tests fail without the change: $(failed_in "$logs/baseline.$i.log")" >&2
    exit 1
  fi
  took=$(($(date +%s) - started))
  bound[$i]=$((3 * took > kLeastBound ? 3 * took : kLeastBound))
done

# Swaps the row's text for its changed form in the copy; false when the text is not there once.
apply_row() {
  OLD=${olds[$1]} NEW=${news[$1]} perl -0777 -i -pe '
    my $n = () = /\Q$ENV{OLD}\E/g;
    if ($n != 1) { print STDERR "found $n times\n"; exit 3 }
    s/\Q$ENV{OLD}\E/$ENV{NEW}/' "$tree/${files[$1]}"
}

results=()
for i in "${selected[@]}"; do
  n=$((i + 1))
  file=$tree/${files[$i]}
  echo "lock_step_mutants: row $n: ${files[$i]}: ${whats[$i]}"
  cp "$file" "$logs/original.$i"
  result="" caught_by=""
  if ! apply_row "$i" 2>"$logs/apply.$i.log"; then
    result=stale
  elif ! build_row "$i"; then
    result="no build"
    caught_by="(the changed code does not compile: $logs/build.$i.log)"
  elif run_row "$i" "$logs/row.$i.log" "${bound[$i]}"; then
    result=survived
  else
    result=caught
    caught_by=$(failed_in "$logs/row.$i.log")
  fi
  # The original back, newer than the changed build, so the next build compiles it again.
  cp "$logs/original.$i" "$file"
  touch "$file"
  results+=("$(printf '%2d  %-10s %s: %s\n      %s' "$n" "$result" "${files[$i]}" "${whats[$i]}" "$caught_by")")
done

echo
echo "lock_step_mutants: results (logs in $logs)"
printf '%s\n' "${results[@]}"
