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
# Every wait polls for a state (a window, a page, a socket, the heading of the
# screen, a picture that moved) with a generous bound; none is a guessed time.
# Pictures of both connection menus, and of the mode select with both sides
# taken, the team select and a frame of the match, each the same on both
# windows at one moment, land in BUILD_DIR/shots/twowin/.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/scripts/two_windows.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
bin=$build/bin
shots=$build/shots/twowin
for tool in xdotool import convert compare; do
  command -v $tool >/dev/null || { echo "two_windows: $tool is missing" >&2; exit 2; }
done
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
# The heading of a menu screen ("SELECT GAME MODE", "CHOOSE THE TEAM", ...): its text, in
# game pixels, without the balls that spin beside it.
readonly kHeadingGeometry=100x12+206+11
# The court of the mode select, where each member's marker stands on a side.
readonly kSidesGeometry=180x36+166+182
# The playing field of the match, below the score panel.
readonly kFieldGeometry=512x150+0+80
# The bound of every poll, in seconds: a sanitized build on a busy machine can be slow, and
# only a hang ends a wait.
readonly kPollSeconds=60
# How long a key is held: several frames, so that a frame's look at the keyboard sees it.
readonly kHoldSeconds=0.2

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
    [ -f "$work/$who.log" ] && { echo "--- $who's output" >&2; cat "$work/$who.log" >&2; }
  done
  exit 1
}

# Waits until the command "$@" succeeds (at most kPollSeconds).
poll() {
  local until=$((SECONDS + kPollSeconds))
  until "$@"; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.1
  done
}

# A port that no TCP or UDP socket of this machine holds, below the range the system hands
# out to outgoing connections.
port_in_use() {
  local hex
  hex=$(printf ':%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 2>/dev/null |
    awk '{print $2}' | grep -qi "$hex\$"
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
  "$bin/qxdata" build "$work/$1/prog" >/dev/null
  write_config_record "$work/$1/prog/data/qxcfg.vek" 1
}

# Starts copy $1 with options $2...; its process id in pid_$1.
start_copy() {
  local who=$1
  shift
  XDG_RUNTIME_DIR="$work/$who/run" "$work/$who/prog/qxz" "$@" >"$work/$who.log" 2>&1 &
  pids+=($!)
  eval "pid_$who=$!"
}

# The main window of process $1 once it shows frames (the title replaces the program name).
main_window() {
  local found
  found=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$1" --name Pellmarrow | head -n 1)
  [ -n "$found" ] || return 1
  echo "$found"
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

# Holds key $2 in window $1 for a few frames.
press() {
  xdotool windowfocus --sync "$1"
  xdotool keydown "$2"
  sleep $kHoldSeconds
  xdotool keyup "$2"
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

# Waits until the command "$2..." prints something else than $1 (and not "apart"), the same
# over kSteadyLooks looks (a screen that has changed, not a passing one); prints it.
readonly kSteadyLooks=5
steady_change() {
  local old=$1 until=$((SECONDS + kPollSeconds)) last= now steady=0
  shift
  while [ $SECONDS -lt $until ]; do
    now=$("$@")
    if [ "$now" != "$old" ] && [ "$now" != apart ] && [ "$now" = "$last" ]; then
      steady=$((steady + 1))
      [ $steady -lt $kSteadyLooks ] || { echo "$now"; return 0; }
    else
      steady=1
    fi
    last=$now
    sleep 0.1
  done
  return 1
}
# Region $2 of window $1 once it shows something else than signature $3.
region_changed_from() { steady_change "$3" region "$1" "$2"; }
heading_changed_from() { region_changed_from "$1" $kHeadingGeometry "$2"; }

# The heading both windows show, or "apart".
both_headings() {
  local host guest
  host=$(region "$host_win" $kHeadingGeometry)
  guest=$(region "$guest_win" $kHeadingGeometry)
  if [ "$host" = "$guest" ]; then echo "$host"; else echo apart; fi
}
# The heading both windows show once they have moved on from heading $1 to the same screen.
both_headings_changed_from() { steady_change "$1" both_headings; }
# Both windows show heading $1.
both_headings_are() { [ "$(both_headings)" = "$1" ]; }

# Both windows show the same game picture at one moment (one picture of the screen, kept as
# $work/host.png and $work/guest.png).
same_picture() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${kGameWidth}x${kGameHeight}+$(game_origin "$host_win")" \
    +repage "$work/host.png"
  convert "$work/screen.png" -crop "${kGameWidth}x${kGameHeight}+$(game_origin "$guest_win")" \
    +repage "$work/guest.png"
  [ "$(compare -metric AE "$work/host.png" "$work/guest.png" null: 2>&1 || true)" = 0 ]
}
# Keeps the pictures same_picture compared as $1_host and $1_guest.
keep_both() {
  cp "$work/host.png" "$shots/$1_host.png"
  cp "$work/guest.png" "$shots/$1_guest.png"
}

# Waits for process $1 to end; its exit code must be 0 and its options and record saved.
ended_with_files() {
  local who=$1 pid code=0 data=$work/$1/prog/data
  eval "pid=\$pid_$who"
  poll eval "! kill -0 $pid 2>/dev/null" || fail "the $who did not end"
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || fail "the $who ended with code $code"
  [ "$(wc -c <"$data/qxoption.vek")" -eq 136 ] || fail "the $who's options were not saved"
  [ -s "$data/qxrecord.nk2" ] || fail "the $who's record was not saved"
  [ "$(wc -c <"$data/qxcfg.vek")" -eq 120 ] || fail "the $who's configuration was not kept"
}

# Title to the connection menu: the direct choice (left of "offline"), button 1, then the
# name page; prints the connection menu's heading.
to_connection_menu() {
  local who=$1 wid=$2 pid=$3 name=$4 title_heading page
  title_heading=$(region "$wid" $kHeadingGeometry)
  press "$wid" Left
  press "$wid" z
  poll page_shown "$pid" "$wid" || fail "the $who's name page never showed"
  page=$(page_of "$pid" "$wid")
  xdotool windowfocus --sync "$page"
  xdotool type --delay 30 "$name"
  xdotool key Return
  poll page_gone "$pid" "$wid" || fail "the $who's name page did not close"
  heading_changed_from "$wid" "$title_heading" || fail "the $who never reached the connection menu"
}

echo "two_windows: making the two program folders"
make_copy host
make_copy guest
port=$(pick_port)
echo "two_windows: the room's port is $port"

start_copy host "--room-port=$port"
start_copy guest
host_win=$(main_window "$pid_host") || fail "no host window"
guest_win=$(main_window "$pid_guest") || fail "no guest window"
# Side by side, so neither covers the other's picture.
xdotool windowmove --sync "$host_win" 0 0
xdotool windowmove --sync "$guest_win" 640 0

echo "two_windows: the host builds a room"
connect_heading=$(to_connection_menu host "$host_win" "$pid_host" hostplayer)
grab "$host_win" "$shots/connect_host.png"
press "$host_win" z  # "へやをたてる"
poll port_in_use "$port" || fail "the host's room never opened its port"
mode_heading=$(heading_changed_from "$host_win" "$connect_heading") ||
  fail "the host never reached the mode select"

echo "two_windows: the guest joins it by address"
guest_connect=$(to_connection_menu guest "$guest_win" "$pid_guest" guestplayer)
[ "$guest_connect" = "$connect_heading" ] || fail "the guest's connection menu is not the host's"
press "$guest_win" Down
grab "$guest_win" "$shots/connect_guest.png"
press "$guest_win" z  # "へやにはいる"
poll page_shown "$pid_guest" "$guest_win" || fail "the guest's address page never showed"
page=$(page_of "$pid_guest" "$guest_win")
xdotool windowfocus --sync "$page"
xdotool key ctrl+a
xdotool type --delay 30 "127.0.0.1:$port"
xdotool key Return
poll page_gone "$pid_guest" "$guest_win" || fail "the guest's address page did not close"
# The host too comes back to the mode select once the room's synchronisation has started.
poll both_headings_are "$mode_heading" || fail "the two never met in the mode select"

echo "two_windows: each takes a side and is ready"
sides=$(region "$host_win" $kSidesGeometry)
press "$guest_win" Right
sides=$(region_changed_from "$host_win" $kSidesGeometry "$sides") || fail "the guest's move was not seen"
press "$guest_win" Right
sides=$(region_changed_from "$host_win" $kSidesGeometry "$sides") || fail "the guest's move was not seen"
press "$host_win" Right
region_changed_from "$guest_win" $kSidesGeometry "$sides" >/dev/null ||
  fail "the host's move was not seen"
poll same_picture || fail "the two mode selects never showed the same sides"
keep_both mode_select
press "$guest_win" z
press "$host_win" z
team_heading=$(both_headings_changed_from "$mode_heading") || fail "the two never reached the team select"
poll same_picture || fail "the team selects never showed the same picture"
keep_both team_select

echo "two_windows: teams, the versus card and the positions"
press "$host_win" z
press "$guest_win" z
versus_heading=$(both_headings_changed_from "$team_heading") || fail "the two never reached the versus card"
press "$host_win" z
press "$guest_win" z
pos_heading=$(both_headings_changed_from "$versus_heading") ||
  fail "the two never reached the position select"
press "$host_win" c
press "$guest_win" c
both_headings_changed_from "$pos_heading" >/dev/null || fail "the two never reached the match"

echo "two_windows: a little play, each with its own keys"
field=$(region "$host_win" $kFieldGeometry)
xdotool windowfocus --sync "$host_win"
xdotool keydown Right
poll eval '[ "$(region "$host_win" $kFieldGeometry)" != "$field" ]' || fail "the host's match stood still"
xdotool keyup Right
field=$(region "$guest_win" $kFieldGeometry)
xdotool windowfocus --sync "$guest_win"
xdotool keydown Left
poll eval '[ "$(region "$guest_win" $kFieldGeometry)" != "$field" ]' || fail "the guest's match stood still"
xdotool keyup Left
# In step, both windows draw the same frame of the match; one picture of the screen shows it.
poll same_picture || fail "the two matches never showed the same frame"
keep_both match

echo "two_windows: the host closes its window, the guest goes back and closes"
xdotool windowfocus --sync "$host_win"
xdotool key Escape
ended_with_files host
# The guest, left alone, comes back to the connection menu.
poll eval '[ "$(region "$guest_win" $kHeadingGeometry)" = "$connect_heading" ]' ||
  fail "the guest never came back to the connection menu"
grab "$guest_win" "$shots/back_to_connect_guest.png"
xdotool windowfocus --sync "$guest_win"
xdotool key Escape
ended_with_files guest
echo "two_windows: passed"
