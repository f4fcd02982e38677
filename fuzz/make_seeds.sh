#!/bin/sh
# Seed corpora for the fuzz targets, made from a data pack that `qxdata build`
# writes: make_seeds.sh BIN OUT, with BIN the folder holding qxdata, qxarc and
# qxsim (e.g. build/asan/bin) and OUT the folder for the pack and the seeds.
set -eu
bin=$1
out=$2
"$bin/qxdata" build "$out/data-pack" >/dev/null
data=$out/data-pack/data
mkdir -p "$out/seeds/msg_script" "$out/seeds/ini" "$out/seeds/image" "$out/seeds/team_file" \
         "$out/seeds/snapshot" "$out/seeds/ogg" "$out/seeds/wave" "$out/seeds/bpe" \
         "$out/seeds/archive" "$out/seeds/cfg" "$out/work"

# Message scripts: the battle messages of the pack.
cp "$data/qxmsg.txt" "$out/seeds/msg_script/"

# Pictures: the pack's PNGs, and one each as JPEG and bitmap where ImageMagick is at hand.
cp "$data"/bmp/*.png "$out/seeds/image/"
if command -v convert >/dev/null; then
  convert "$data/bmp/qxbg0.png" "$out/seeds/image/qxbg0.jpg"
  convert "$data/bmp/qxbg1.png" -type palette "BMP3:$out/seeds/image/qxbg1.bmp"
  convert "$data/bmp/qxbg2.png" "BMP3:$out/seeds/image/qxbg2-24.bmp"
fi

# Ini files: the tuning constants the pack was built from, as the ini the developer
# edition keeps them in, with a comment before the first section.
src=$(dirname "$0")/../data-src/constants.txt
awk 'BEGIN { print "; tuning constants" }
     /^#/ || NF < 3 || $1 == "section" { next }
     $1 != s { s = $1; printf "\r\n[%s]\r\n", s }
     { printf "%s=%s\r\n", $2, $3 }' "$src" > "$out/seeds/ini/qx.ini"

# Team files: the pack's first characters, each as a packed user team file.
for k in 000 001 008; do
  "$bin/qxarc" extract "$data/defteam.nk2" "def$k.qxch" "$out/work/def$k.qxch"
  "$bin/qxarc" record-read "$out/work/def$k.qxch" "$out/work/def$k.rec"
  "$bin/qxarc" record-write --tag QXCH --version 0.0 --packed "$out/seeds/team_file/def$k.qxch" \
    "$out/work/def$k.rec"
done

# Snapshots: a match's state at a few frames, without the rosters (the target's input
# is the 148 bytes before them and the records after them).
for at in 300 1500 3400; do
  "$bin/qxsim" --data "$out/data-pack" --seed 7 --frames $((at + 1)) --restore-at "$at" \
    --dump-dir "$out/work" >/dev/null
  { head -c 148 "$out/work/save0.vek"; tail -c +52565 "$out/work/save0.vek"; } \
    > "$out/seeds/snapshot/frame$at"
done
# Ogg: a few bank files of each kind, each as it is (selector byte 0) and behind a loop
# header whose 16 loop points are zero (selector byte 1, then the header's 192 bytes).
for f in se/se/se000.ogg se/yse/yse010.ogg sse/sse007.ogg bgm/bgm001.ogg; do
  name=$(basename "$f" .ogg)
  { printf '\000'; cat "$data/wav/$f"; } > "$out/seeds/ogg/$name-plain"
  { printf '\001'; head -c 192 /dev/zero; cat "$data/wav/$f"; } > "$out/seeds/ogg/$name-headed"
done

# WAVE: half a second of a match's sound as qxsim mixes it.
"$bin/qxsim" --data "$out/data-pack" --seed 7 --frames 30 --wav "$out/seeds/wave/match.wav" \
  >/dev/null

# Byte-pair streams: the packed snapshot and rosters of a resynchronisation dump.
"$bin/qxsim" --data "$out/data-pack" --seed 7 --frames 301 --restore-at 300 \
  --dump-dir "$out/work" >/dev/null
cp "$out/work/save1.vek" "$out/seeds/bpe/packed-snapshot"
cp "$out/work/load2.vek" "$out/seeds/bpe/packed-load"

# Archives and record files: every archive of the pack.
cp "$data"/*.nk2 "$out/seeds/archive/"

# Configuration: the pack's first configuration.
cp "$data/qxcfg.vek" "$out/seeds/cfg/"

# Menu-sync records: a few frames of well-formed records for each menu scene.
"$(dirname "$0")/menu_sync_seeds.py" "$out/seeds/menu_sync"
# Lobby requests: a login, polls, chat, a locked room, a time-out, port checks.
"$(dirname "$0")/lobby_seeds.py" "$out/seeds/lobby"
# Raw HTTP requests to the lobby service.
"$(dirname "$0")/http_request_seeds.sh" "$out/seeds/http_request"
echo "seeds in $out/seeds; game data in $out/data-pack (QX_FUZZ_DATA)"
