#!/bin/sh
# Seeds for lobby_reply_fuzz: answers of the lobby script as the service
# writes them (a login, a list with rooms, chat lines, an error).
#   fuzz/lobby_reply_seeds.sh build/fuzz-corpus/lobby_reply
set -eu
out=$1
mkdir -p "$out"
printf 'qxlobby\n@@@\nerr=0\ntime=12:00:00\nmsg=welcome\nid=3\nkey=0123456789abcdef0123456789abcdef\nupdt=4\nlognum=1\nst0=1\nid0=3\nnm0=me\nrpass0=\nd00=1\nd10=0\nd20=0\nch_ln=1\nch_ad0=me login\n' >"$out/login"
printf 'qxlobby\n@@@\nerr=0\ntime=t\nmsg=ok\nupdt=9\nlognum=4\nst0=2\nid0=1\nnm0=host\nip0=192.0.2.1\nrid0=1\nrst0=1\nrmax0=4\nrpass0=*\nd00=12\nd10=40\nd20=25\nst1=4\nid1=2\nnm1=guest\nrid1=1\nrpass1=\nst2=3\nid2=3\nnm2=full\nip2=192.0.2.3\nrid2=3\nrst2=0\nrmax2=2\nrpass2=\nst3=4\nid3=4\nnm3=g2\nrid3=3\nrpass3=\nch_ln=57\nch_ad0=a\nch_ad1=b\nch_ad19=z\n' >"$out/rooms"
printf 'qxlobby\n@@@\nerr=4\ntime=t\nmsg=wrong room password\nlognum=-1\n' >"$out/error"
printf 'x@@@\r\nerr=0\r\nlognum=500\r\nst499=2\r\nch_ln=-2147483648\r\n' >"$out/odd"
