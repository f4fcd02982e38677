#!/usr/bin/env bash
# Writes seed requests for http_request_fuzz into the folder given: the
# requests the game sends, a chunked one, and ones at the reader's limits.
set -euo pipefail
out=${1:?usage: http_request_seeds.sh FOLDER}
mkdir -p "$out"
form=$'--B\r\nContent-Disposition: form-data; name="q"\r\n\r\nlogin\r\n--B\r\nContent-Disposition: form-data; name="qx_name"\r\n\r\nalice\r\n--B--\r\n'
post=$'POST /qxlobby/lobby03/matcing.php?qx=4 HTTP/1.1\r\nHost: lobby\r\nContent-Type: multipart/form-data; boundary=B\r\n'
printf '%s' $'GET /getip.php HTTP/1.1\r\nHost: lobby\r\n\r\n' >"$out/get"
check=$'--B\r\nContent-Disposition: form-data; name="q"\r\n\r\ntcp\r\n--B\r\nContent-Disposition: form-data; name="port"\r\n\r\n50000\r\n--B--\r\n'
printf 'POST /pscan2.php HTTP/1.1\r\nHost: lobby\r\nContent-Type: multipart/form-data; boundary=B\r\nContent-Length: %d\r\n\r\n%s' "${#check}" "$check" >"$out/port_check"
printf '%sContent-Length: %d\r\n\r\n%s' "$post" "${#form}" "$form" >"$out/post"
printf '%sTransfer-Encoding: chunked\r\n\r\n%x\r\n%s\r\n0\r\n\r\n' "$post" "${#form}" "$form" >"$out/chunked"
printf '%sExpect: 100-continue\r\nContent-Length: %d\r\n\r\n%s' "$post" "${#form}" "$form" >"$out/expect"
{
  printf '%s' "$post"
  for i in $(seq 1 70); do printf 'X-%d: 1\r\n' "$i"; done
  printf '\r\n'
} >"$out/many_fields"
