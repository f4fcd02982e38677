#!/usr/bin/env bash
# Two copies of the game in real X windows on one virtual X server play each
# other over a direct connection on 127.0.0.1, driven by keys sent with
# xdotool as two players would press them. Each copy runs from its own program
# folder (its own data pack, configuration and runtime folder). The host picks
# the direct connection on the title, gives its name on the name page, builds a
# room on a port this script found free (qxz --room-port=P); the guest does the
# same and joins by the address page ("127.0.0.1:P"). Both walk the mode select
# (each to its own side, then ready), the team select, the versus card and the
# position select into the match, play a little, and leave: the host closes
# its window, the guest, left alone, comes back to the connection menu and is
# closed too. Both must end with code 0 and their options and record saved.
#
# Each copy reports every frame it runs and the scene it is in (qxz --report-frames).
# Every wait is for a state (a scene, a window, a page, a socket, a picture), bounded
# in the frames the copy runs meanwhile, never in seconds: a machine that runs the
# game slowly only makes the waits longer. Only a copy that stops running frames altogether is caught by the script's
# own limit, which lies just inside ctest's so that the pictures of the failure are
# still taken. Pictures of both connection menus, and of the mode select with both
# sides taken, the team select and a frame of the match, each the same on both
# windows at one moment, land in BUILD_DIR/shots/twowin/.
#
# Mid-match the guest is stopped (SIGSTOP) for a moment, as a machine that stalls: the
# host holds its match for the guest's input and its title says "- WAIT -"; then the guest
# goes on and both show the same frame again. X servers draw no title bars without a
# window manager, so the host's picture is kept with its title, as the window has it,
# drawn above it: BUILD_DIR/shots/twowin/wait_title_host.png.
#
# In an edition without online play the script says so and ends with code 77 (skipped).
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/scripts/two_windows.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
bin=$build/bin
shots=$build/shots/twowin
for tool in xdotool import convert compare identify fc-match; do
  command -v $tool >/dev/null || { echo "two_windows: $tool is missing" >&2; exit 2; }
done
. "$(dirname "$0")/edition.sh"
online_play_in "$build" || { echo "two_windows: skipped: $kNotInEdition"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "two_windows: no DISPLAY (run under xvfb-run -a)" >&2; exit 2; }

export QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy
# The X keyboard library reads strings that are not NUL-terminated on purpose; the strict
# string check of a sanitized build would stop the game inside it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
# Leaks inside the system libraries (D-Bus, fonts) are not the game's.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/../.." && pwd)/scripts/lsan.supp}"

# The game's picture: 512 x 240 at window size 1, under the window's menu bar.
readonly kGameWidth=512
readonly kGameHeight=240
# The court of the mode select, where each member's marker stands on a side.
readonly kSidesGeometry=180x36+166+182
# The playing field of the match, below the score panel.
readonly kFieldGeometry=512x150+0+80
# The scenes a copy reports.
readonly kSceneMatch=2
readonly kSceneModeSelect=12
readonly kSceneVersus=13
readonly kSceneTeamSelect=14
readonly kScenePosSelect=15
readonly kSceneConnectMenu=17
# The bound of a wait, in the frames the copy runs meanwhile: a minute of the game's time.
readonly kWaitFrames=3600
# How long a key is held (the one time in seconds: see press), and the frames it is held for
# at least, however slowly a loaded machine runs them.
readonly kHoldSeconds=0.2
readonly kHoldFrames=3
# Frames a screen is given to finish drawing itself before its picture is kept.
readonly kSettleFrames=30
# How often a wait looks again (not a bound: the bound is in frames).
readonly kLookSeconds=0.1
# The title a game shows while it holds its match for a member's input.
readonly kWaitTitle="- WAIT -"
# The title bar drawn above a window's picture: its height and colours.
readonly kTitleBarHeight=22
readonly kTitleBarColour="#3c5a8c"
readonly kTitleTextColour=white
# The script's own limit, just inside the test's TIMEOUT of 600 s: only a copy that has
# stopped running frames reaches it.
readonly kGiveUpSeconds=560

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"
rm -f "$shots"/*.png

host_win=
guest_win=
pid_host=
pid_guest=
# A picture of window $1 as $2 when it is still there (import would wait for a click on a
# window to pick otherwise).
shoot_if_open() {
  [ -n "$1" ] && xdotool getwindowname "$1" >/dev/null 2>&1 &&
    timeout 10 import -window "$1" "$shots/$2.png" 2>/dev/null || true
}
fail() {
  echo "two_windows: $*" >&2
  # What each window showed at the failure, to look at.
  shoot_if_open "$host_win" failed_host
  shoot_if_open "$guest_win" failed_guest
  for who in host guest; do
    [ -f "$work/$who.log" ] || continue
    echo "--- $who's output (frame lines left out; the last: $(report "$who"))" >&2
    grep -v '^qxz: frame ' "$work/$who.log" >&2 || true
  done
  exit 1
}

# The last report of copy $1: "FRAMES SCENE" ("0 -1" before its first frame).
report() {
  local line frames scene
  line=$(tac "$work/$1.log" 2>/dev/null | grep -m 1 '^qxz: frame ' || true)
  if [ -z "$line" ]; then
    echo "0 -1"
    return
  fi
  read -r _ _ frames _ scene <<<"$line"  # "qxz: frame N scene S"
  echo "$frames $scene"
}
frames_of() {
  local frames scene
  read -r frames scene <<<"$(report "$1")"
  echo "$frames"
}
in_scene() {
  local frames scene
  read -r frames scene <<<"$(report "$1")"
  [ "$scene" = "$2" ]
}
running() {
  local pid
  eval "pid=\$pid_$1"
  kill -0 "$pid" 2>/dev/null
}
give_up_if_stopped() {
  [ $SECONDS -lt $kGiveUpSeconds ] || fail "a copy stopped running frames ($1)"
}

# Waits until the command "$3..." succeeds while copy $1 runs at most $2 more frames; fails
# when the copy has run them all without it, or has ended.
within_frames() {
  local who=$1 limit=$2 start
  shift 2
  start=$(frames_of "$who")
  until "$@"; do
    running "$who" || return 1
    [ $(($(frames_of "$who") - start)) -le "$limit" ] || return 1
    give_up_if_stopped "waiting for: $*"
    sleep $kLookSeconds
  done
}
# Waits until the command "$@" succeeds, however long it takes: for what happens while a
# copy runs no frames (a page of its own is open) or before its first frame.
until_done() {
  until "$@"; do
    running host && running guest || return 1
    give_up_if_stopped "waiting for: $*"
    sleep $kLookSeconds
  done
}
# Copy $1 has run frame $2 or a later one.
reached_frame() { [ "$(frames_of "$1")" -ge "$2" ]; }
# Lets copy $1 run $2 more frames.
let_run() {
  local until_frame=$(($(frames_of "$1") + $2))
  within_frames "$1" $(($2 * 2)) reached_frame "$1" $until_frame || fail "the $1 stopped"
}
# Waits for copy $1 to be in scene $2 (at most kWaitFrames of its frames); $3 says what failed.
wait_scene() {
  within_frames "$1" $kWaitFrames in_scene "$1" "$2" || fail "$3"
}

# A port that no TCP or UDP socket of this machine holds, below the range the system hands
# out to outgoing connections.
# awk reads the whole list: a reader that stopped at the first match (grep -q) would end the
# pipe early on a busy machine's long list, and pipefail would take the found port as free.
port_in_use() {
  local hex
  hex=$(printf ':%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 2>/dev/null |
    awk -v end="$hex" 'toupper(substr($2, length($2) - 4)) == end { found = 1 } END { exit !found }'
}
pick_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 12000))
    port_in_use $port || { echo $port; return; }
  done
}

# The program folder of one copy: the game, its data pack, a configuration with the keyboard
# and window size 1, and its own runtime folder.
. "$(dirname "$0")/config_record.sh"
make_copy() {
  mkdir -p "$work/$1/prog"
  mkdir -m 700 "$work/$1/run"
  cp "$bin/qxz" "$work/$1/prog/"
  cp -R "$build/test_pack/." "$work/$1/prog/"
  write_config_record "$work/$1/prog/data/qxcfg.vek" 1
}

# Starts copy $1 with options $2...; its process id in pid_$1.
start_copy() {
  local who=$1
  shift
  XDG_RUNTIME_DIR="$work/$who/run" "$work/$who/prog/qxz" --report-frames "$@" \
    >"$work/$who.log" 2>&1 &
  pids+=($!)
  eval "pid_$who=$!"
}

# The main window of copy $1 once it runs frames (the title replaces the program name);
# prints its id.
visible_main_window() {
  local pid
  eval "pid=\$pid_$1"
  xdotool search --all --onlyvisible --pid "$pid" --name Pellmarrow 2>/dev/null | head -n 1
}
has_main_window() { [ -n "$(visible_main_window "$1")" ]; }
main_window() {
  until_done has_main_window "$1" || fail "the $1 showed no window"
  visible_main_window "$1"
}

# The page (a second top-level window of process $1 beside window $2, not the room or lobby
# window that sit below the main window in a room), once it shows.
page_of() {
  local id
  for id in $(xdotool search --maxdepth 1 --onlyvisible --pid "$1" 2>/dev/null); do
    [ "$id" != "$2" ] || continue
    case "$(xdotool getwindowname "$id" 2>/dev/null)" in
      部屋ウインドウ* | ロビーウインドウ*) continue ;;
    esac
    echo "$id"
    return
  done
}
page_shown() { [ -n "$(page_of "$1" "$2")" ]; }
page_gone() { [ -z "$(page_of "$1" "$2")" ]; }
# Copy $1's page shows.
own_page_shown() {
  local pid wid
  eval "pid=\$pid_$1 wid=\$${1}_win"
  page_shown "$pid" "$wid"
}
own_page_gone() {
  local pid wid
  eval "pid=\$pid_$1 wid=\$${1}_win"
  page_gone "$pid" "$wid"
}

# Holds key $2 in copy $1's window for a moment: several frames at the game's pace, so that
# a frame's look at the keyboard sees it, and short of the game's own key repeat. A copy that
# runs slowly has the key held until it has run a few frames, or until the key has opened a
# page of its own (the copy runs no frames while the page is open).
press() {
  local who=$1 key=$2 wid held_from
  eval "wid=\$${who}_win"
  xdotool windowfocus --sync "$wid"
  held_from=$(frames_of "$who")
  xdotool keydown "$key"
  sleep $kHoldSeconds
  until reached_frame "$who" $((held_from + kHoldFrames)) || own_page_shown "$who"; do
    running "$who" || break
    give_up_if_stopped "holding $key in the $who's window"
    sleep $kLookSeconds
  done
  xdotool keyup "$key"
}

# Where window $1's game picture starts on the screen: "X+Y".
game_origin() {
  local x y height
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$X
  y=$((Y + HEIGHT - kGameHeight))
  echo "$x+$y"
}

# Window $1's game picture into file $2.
grab() {
  local wid=$1 menu_bar
  menu_bar=$(($(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p') -
    kGameHeight))
  import -window "$wid" -crop "${kGameWidth}x${kGameHeight}+0+$menu_bar" +repage "$2"
}

# The signature of region $2 of window $1's picture.
region() {
  grab "$1" "$work/region.png"
  convert "$work/region.png" -crop "$2" +repage -format '%#' info:
}
# Region $2 of window $1 shows something else than signature $3.
region_differs() { [ "$(region "$1" "$2")" != "$3" ]; }

# One picture of the screen: both game pictures at one moment, as $work/host.png and
# $work/guest.png.
both_pictures() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${kGameWidth}x${kGameHeight}+$(game_origin "$host_win")" \
    +repage "$work/host.png"
  convert "$work/screen.png" -crop "${kGameWidth}x${kGameHeight}+$(game_origin "$guest_win")" \
    +repage "$work/guest.png"
}
same_pictures() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
# Both windows show the same game picture at one moment.
same_picture() {
  both_pictures
  same_pictures "$work/host.png" "$work/guest.png"
}
# Both windows show the same sides on the mode select's court at one moment, and not those
# of signature $1; the sides' signature in $work/sides.
sides_moved_from() {
  both_pictures
  convert "$work/host.png" -crop $kSidesGeometry +repage "$work/host_sides.png"
  convert "$work/guest.png" -crop $kSidesGeometry +repage "$work/guest_sides.png"
  same_pictures "$work/host_sides.png" "$work/guest_sides.png" || return 1
  convert "$work/host_sides.png" -format '%#' info: >"$work/sides"
  [ "$(cat "$work/sides")" != "$1" ]
}
# Keeps the pictures same_picture compared as $1_host and $1_guest.
keep_both() {
  cp "$work/host.png" "$shots/$1_host.png"
  cp "$work/guest.png" "$shots/$1_guest.png"
}

# Window $1's title is $2.
title_is() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }
# Window $1's picture, whole, as file $2 with the window's title drawn in a bar above it.
grab_with_title() {
  local wid=$1 title width
  title=$(xdotool getwindowname "$wid")
  import -window "$wid" "$work/window.png"
  width=$(identify -format '%w' "$work/window.png")
  # A font that has the game's Japanese titles too.
  convert -size "${width}x$kTitleBarHeight" "xc:$kTitleBarColour" -fill "$kTitleTextColour" \
    -font "$(fc-match -f '%{file}' ':lang=ja')" -gravity center -pointsize 13 \
    -annotate 0 "$title" "$work/title.png"
  convert "$work/title.png" "$work/window.png" -append +repage "$2"
}

# Both copies reach scene $1; $2 says what failed.
both_reach() {
  wait_scene host "$1" "$2"
  wait_scene guest "$1" "$2"
}
# Both copies show the same picture (looked for while the host runs kWaitFrames frames),
# kept as $1; $2 says what failed.
keep_same_picture() {
  within_frames host $kWaitFrames same_picture || fail "$2"
  keep_both "$1"
}

# Copy $1 ends; its exit code must be 0 and its options and record saved.
not_running() { ! running "$1"; }
ended_with_files() {
  local who=$1 pid code=0 data=$work/$1/prog/data
  eval "pid=\$pid_$who"
  within_frames "$who" $kWaitFrames not_running "$who" || fail "the $who did not end"
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || fail "the $who ended with code $code"
  [ "$(wc -c <"$data/qxoption.vek")" -eq 136 ] || fail "the $who's options were not saved"
  [ -s "$data/qxrecord.nk2" ] || fail "the $who's record was not saved"
  [ "$(wc -c <"$data/qxcfg.vek")" -eq 120 ] || fail "the $who's configuration was not kept"
}

# Title to the connection menu: the direct choice (left of "offline"), button 1, then the
# name page.
to_connection_menu() {
  local who=$1 name=$2 wid page
  eval "wid=\$${who}_win"
  let_run "$who" $kSettleFrames
  press "$who" Left
  press "$who" z
  within_frames "$who" $kWaitFrames own_page_shown "$who" || fail "the $who's name page never showed"
  page=$(page_of "$(eval echo "\$pid_$who")" "$wid")
  xdotool windowfocus --sync "$page"
  xdotool type --delay 30 "$name"
  xdotool key Return
  until_done own_page_gone "$who" || fail "the $who's name page did not close"
  wait_scene "$who" $kSceneConnectMenu "the $who never reached the connection menu"
  let_run "$who" $kSettleFrames
}

echo "two_windows: making the two program folders"
make_copy host
make_copy guest
port=$(pick_port)
echo "two_windows: the room's port is $port"

start_copy host "--room-port=$port"
start_copy guest
host_win=$(main_window host)
guest_win=$(main_window guest)
# Side by side, so neither covers the other's picture.
xdotool windowmove --sync "$host_win" 0 0
xdotool windowmove --sync "$guest_win" 640 0

echo "two_windows: the host builds a room"
to_connection_menu host hostplayer
grab "$host_win" "$shots/connect_host.png"
press host z  # "へやをたてる"
within_frames host $kWaitFrames port_in_use "$port" || fail "the host's room never opened its port"
wait_scene host $kSceneModeSelect "the host never reached the mode select"

echo "two_windows: the guest joins it by address"
to_connection_menu guest guestplayer
press guest Down
let_run guest $kSettleFrames
grab "$guest_win" "$shots/connect_guest.png"
press guest z  # "へやにはいる"
within_frames guest $kWaitFrames own_page_shown guest || fail "the guest's address page never showed"
page=$(page_of "$pid_guest" "$guest_win")
xdotool windowfocus --sync "$page"
xdotool key ctrl+a
xdotool type --delay 30 "127.0.0.1:$port"
xdotool key Return
until_done own_page_gone guest || fail "the guest's address page did not close"
# The host too comes back to the mode select once the room's synchronisation has started.
both_reach $kSceneModeSelect "the two never met in the mode select"

echo "two_windows: each takes a side and is ready"
let_run host $kSettleFrames
sides=$(region "$host_win" $kSidesGeometry)
# Each move shows on both windows alike before the next key.
for mover in guest guest host; do
  press $mover Right
  within_frames host $kWaitFrames sides_moved_from "$sides" || fail "the $mover's move was not seen"
  sides=$(cat "$work/sides")
done
keep_same_picture mode_select "the two mode selects never showed the same sides"
press guest z
press host z
both_reach $kSceneTeamSelect "the two never reached the team select"
let_run host $kSettleFrames
keep_same_picture team_select "the team selects never showed the same picture"

echo "two_windows: teams, the versus card and the positions"
press host z
press guest z
both_reach $kSceneVersus "the two never reached the versus card"
press host z
press guest z
both_reach $kScenePosSelect "the two never reached the position select"
press host c
press guest c
both_reach $kSceneMatch "the two never reached the match"

echo "two_windows: a little play, each with its own keys"
field=$(region "$host_win" $kFieldGeometry)
xdotool windowfocus --sync "$host_win"
xdotool keydown Right
within_frames host $kWaitFrames region_differs "$host_win" $kFieldGeometry "$field" ||
  fail "the host's match stood still"
xdotool keyup Right
field=$(region "$guest_win" $kFieldGeometry)
xdotool windowfocus --sync "$guest_win"
xdotool keydown Left
within_frames guest $kWaitFrames region_differs "$guest_win" $kFieldGeometry "$field" ||
  fail "the guest's match stood still"
xdotool keyup Left

echo "two_windows: the guest stalls; the host waits for it and says so in its title"
kill -STOP "$pid_guest"
# The host runs no frames while it holds: this wait is bounded by the script's own limit.
until_done title_is "$host_win" "$kWaitTitle" || fail "the host's title never said it waits"
grab_with_title "$host_win" "$shots/wait_title_host.png"
in_scene host $kSceneMatch || fail "the host left the match while it waited"
kill -CONT "$pid_guest"
# In step again, both windows draw the same frame of the match; one picture of the screen
# shows it.
keep_same_picture match "the two matches never showed the same frame"

echo "two_windows: the host closes its window, the guest goes back and closes"
xdotool windowfocus --sync "$host_win"
xdotool key Escape
ended_with_files host
# The guest, left alone, comes back to the connection menu.
wait_scene guest $kSceneConnectMenu "the guest never came back to the connection menu"
let_run guest $kSettleFrames
grab "$guest_win" "$shots/back_to_connect_guest.png"
xdotool windowfocus --sync "$guest_win"
xdotool key Escape
ended_with_files guest
echo "two_windows: passed"
