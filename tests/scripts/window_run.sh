#!/bin/sh
# The game in a real X window (run it under xvfb-run -a): the build's data pack
# (made by qxdata) is copied beside it, then the game starts, draws its first
# frames (the window title replaces the program name only once frames are drawn), answers a second
# start by raising its window, takes a menu command and Esc and SIGTERM, and
# each time closes through the staged exit with exit code 0 and its files
# saved. A missing configuration shows its box, ends with code 1 and starts the
# configuration tool without writing anything. Under a file-size limit the
# caption and stderr say once that nothing is saved. A frame-limited run says when
# its first frame reached the X server. Screenshots of the window at
# scale 1 and 2, the box and the tool land in BUILD_DIR/shots. The game reports
# its frames (qxz --report-frames): a picture is taken once it has run a few more
# frames, and every other wait is for a state (a window, a picture drawn, a process
# ended), never a guessed time.
#
#   xvfb-run -a tests/scripts/window_run.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
bin=$build/bin
# The edition this build was made in: the record file and the second start depend on it.
. "$(dirname "$0")/edition.sh"
edition() { edition_of "$build" "$1"; }
no_record=$(edition NoRecordMode)
multi_instance=$(edition AllowMultiInstance)
# The window's English title names the edition; the developer edition's caption is its
# developer line (frames, skips and times) instead.
title=Pellmarrow
[ "$(edition RegionalEdition)" = 1 ] && title=Corvastel
[ "$(edition DevDataMode)" = 1 ] && title=qxzdbg
shots=$build/shots
for tool in xdotool import convert; do
  command -v $tool >/dev/null || { echo "window_run: $tool is missing" >&2; exit 2; }
done
[ -n "${DISPLAY:-}" ] || { echo "window_run: no DISPLAY (run under xvfb-run -a)" >&2; exit 2; }

work=$(mktemp -d)
game=
cleanup() {
  [ -n "$game" ] && kill -9 "$game" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/prog" "$shots"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy
# The X keyboard library reads strings that are not NUL-terminated on purpose; the strict
# string check of a sanitized build would stop the game inside it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
cp "$bin/qxz" "$bin/qxztcfg" "$work/prog/"
cp -R "$build/test_pack/." "$work/prog/"
data=$work/prog/data

fail() {
  echo "window_run: $*" >&2
  exit 1
}

# The configuration record with window size word $1 (0 double, 1 normal).
. "$(dirname "$0")/config_record.sh"
write_config() {
  write_config_record "$data/qxcfg.vek" "$1"
  [ "$(wc -c <"$data/qxcfg.vek")" -eq 120 ] || fail "config record is not 120 bytes"
}

# Starts the game and waits for its window (id in $wid).
start_game() {
  "$work/prog/qxz" --report-frames >"$work/game.log" 2>&1 &
  game=$!
  wid=$(find_window "$1")
}

# What the game said, without its frame reports.
said() {
  grep -v '^qxz: frame ' "$work/game.log" >&2 || true
}

# Waits (at most a minute of looks) until the command "$@" succeeds.
readonly kLooks=600
wait_for() {
  looks=0
  until "$@"; do
    looks=$((looks + 1))
    [ $looks -lt $kLooks ] || return 1
    sleep 0.1
  done
}

# The frames the game has run, from its last report line "qxz: frame N scene S".
frames_run() {
  line=$(grep '^qxz: frame ' "$work/game.log" | tail -n 1)
  [ -n "$line" ] || { echo 0; return; }
  echo "$line" | cut -d ' ' -f 3
}
ran_to_frame() { [ "$(frames_run)" -ge "$1" ]; }
# Lets the running game run $1 more frames.
let_run() {
  until_frame=$(($(frames_run) + $1))
  until ran_to_frame $until_frame; do
    kill -0 "$game" 2>/dev/null || { said; fail "the game ended"; }
    sleep 0.1
  done
}
# Frames a window is given to draw itself before its picture is taken.
readonly kSettleFrames=30

# Window $1's picture as file $2 once it holds more than one colour (drawn).
picture_drawn() {
  import -window "$1" "$2" 2>/dev/null && [ "$(convert "$2" -format '%k' info:)" -gt 1 ]
}

# The id of the first visible window whose name contains $1 (at most a minute's wait).
find_window() {
  found=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  [ -n "$found" ] || { cat "$work/game.log" >&2; fail "no window named $1"; }
  echo "$found"
}

# Saves a screenshot of window $1 as $2 once it is drawn, then presses key $3 in it.
shoot_and_press() {
  wait_for picture_drawn "$1" "$shots/$2.png" || fail "window $2 was never drawn"
  xdotool windowfocus --sync "$1"
  xdotool key "$3"
}

# Waits (at most a minute) for the game to end; its exit code must be $1.
expect_exit() {
  i=0
  while kill -0 "$game" 2>/dev/null && [ $i -lt 600 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -0 "$game" 2>/dev/null && { said; fail "the game did not end"; }
  code=0
  wait "$game" || code=$?
  game=
  [ "$code" -eq "$1" ] || { said; fail "exit code $code, expected $1"; }
}

# The window's picture, with something drawn in it.
shoot() {
  let_run $kSettleFrames
  import -window "$1" "$shots/$2.png"
  mean=$(convert "$shots/$2.png" -colorspace Gray -format '%[fx:mean]' info:)
  echo "$2: $(identify -format '%wx%h' "$shots/$2.png"), mean $mean"
}

files_saved() {
  [ "$(wc -c <"$data/qxoption.vek")" -eq 136 ] || fail "options not saved"
  if [ "$no_record" = 1 ]; then
    [ ! -e "$data/qxrecord.nk2" ] || fail "a record was saved by the edition without one"
  else
    [ -s "$data/qxrecord.nk2" ] || fail "record not saved"
  fi
  [ "$(wc -c <"$data/qxcfg.vek")" -eq 120 ] || fail "configuration not kept"
}

echo "window_run: Scale 1"
# Scale 1: first frames, a second start raises the first and ends, File > End closes.
write_config 1
start_game "$title"
shoot "$wid" window_scale1
if [ "$multi_instance" = 1 ]; then
  # This edition lets a second copy run beside the first: it runs its frames and ends.
  "$work/prog/qxz" --frames=$kSettleFrames >"$work/second.log" 2>&1 ||
    { cat "$work/second.log" >&2; fail "the second copy did not run its frames"; }
  grep -q "this one runs beside it" "$work/second.log" ||
    { cat "$work/second.log" >&2; fail "the second copy did not say it runs beside the first"; }
  kill -0 "$game" || fail "the second start ended the first"
else
  timeout 30 "$work/prog/qxz" >"$work/second.log" 2>&1 || fail "the second start did not end by itself"
  kill -0 "$game" || fail "the second start ended the first"
  grep -q "already running: its window was raised" "$work/second.log" ||
    { cat "$work/second.log" >&2; fail "the second start did not say it raised the game"; }
fi
# The open menu is a window of its own beside the main window.
windows_of_game() { xdotool search --onlyvisible --pid "$game" 2>/dev/null | wc -l; }
menu_open() { [ "$(windows_of_game)" -gt 1 ]; }
xdotool mousemove --window "$wid" 20 10 click 1  # File
wait_for menu_open || fail "the File menu did not open"
menu=$(xdotool search --onlyvisible --pid "$game" | grep -v "^$wid\$" | head -n 1)
wait_for picture_drawn "$menu" "$work/menu.png" || fail "the File menu was never drawn"
import -window root "$shots/menu_file.png"
xdotool mousemove --window "$wid" 45 51 click 1  # End
expect_exit 0
files_saved
rm -f "$data/qxoption.vek" "$data/qxrecord.nk2"

echo "window_run: Scale 2"
# Scale 2: Esc starts the staged exit.
write_config 0
start_game "$title"
shoot "$wid" window_scale2
xdotool windowfocus --sync "$wid"
xdotool key Escape
expect_exit 0
files_saved
rm -f "$data/qxoption.vek" "$data/qxrecord.nk2"

echo "window_run: SIGTERM"
# SIGTERM closes the same way.
start_game "$title"
kill -TERM "$game"
expect_exit 0
files_saved

echo "window_run: Unwritable data folder"
# Under a file-size limit of nothing the data folder cannot be written: the caption says
# so, stderr says so once, and the game still runs and closes with code 0.
mkfifo "$work/limited.fifo"
cat "$work/limited.fifo" >"$work/limited.log" &
reader=$!
(ulimit -f 0 && exec "$work/prog/qxz") >"$work/limited.fifo" 2>&1 &
game=$!
wid=$(find_window "not writable")
import -window "$wid" "$shots/not_writable.png"
xdotool windowfocus --sync "$wid"
xdotool key Escape
expect_exit 0
wait "$reader"
[ "$(grep -c "is not writable" "$work/limited.log")" -eq 1 ] ||
  { cat "$work/limited.log" >&2; fail "the unwritable folder was not said exactly once"; }

echo "window_run: Frame limit"
# A frame-limited run ends by itself and says when its first frame reached the X server
# (half a second of frames: time enough for the first paint under a sanitizer).
timeout 60 "$work/prog/qxz" --frames=30 >"$work/game.log" 2>&1 ||
  { cat "$work/game.log" >&2; fail "the frame-limited run did not end with code 0"; }
grep -q "first frame at the window system [0-9.]* s after the start" "$work/game.log" ||
  { cat "$work/game.log" >&2; fail "the frame-limited run did not say when its first frame was shown"; }

echo "window_run: No configuration"
# No configuration: the box in both languages, exit 1, the tool starts, nothing written.
rm -f "$data/qxcfg.vek"
"$work/prog/qxz" >"$work/game.log" 2>&1 &
game=$!
box=$(find_window "qxz2.5")
shoot_and_press "$box" missing_config_box Return
expect_exit 1
grep -q 'At first start "qxztcfg.exe", and set it.' "$work/game.log" || fail "box text missing"
tool=$(find_window "qxztcfg")
shoot_and_press "$tool" qxztcfg Escape
tool_gone() { [ -z "$(xdotool search --onlyvisible --name qxztcfg 2>/dev/null)" ]; }
wait_for tool_gone || fail "the tool did not close"
[ ! -e "$data/qxcfg.vek" ] || fail "a configuration was written without the player saving it"
echo "window_run: passed"
