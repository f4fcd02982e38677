#!/bin/sh
# Checks the include graph of the game's sources, header by header: a file of
# one layer may include only its own layer and the layers below it. This also
# covers a header that no file of its own layer includes, which the build
# alone never compiles with its layer's include roots. And no include may reach
# past those roots: no "..", no absolute path, and every quoted path starts at
# a layer's folder.
#
#   layer_includes.sh SRC_DIR LAYER:RANK...
set -eu
src=$1
shift
layers=$(for pair in "$@"; do printf '%s|' "${pair%%:*}"; done)
layers=${layers%|}
includes=$(cd "$src" && grep -rnE --include='*.h' --include='*.cpp' \
  '^[[:space:]]*#[[:space:]]*include' . | sed 's|^\./||' || true)
unrooted=$(echo "$includes" | grep -E 'include[[:space:]]*"' | grep -vE 'include[[:space:]]*"([^"]*\.\.|/)' |
  grep -vE "include[[:space:]]*\"($layers)/" || true)
# file:line:#include "layer/..." (or <layer/...>): the file's layer must not be below the included one.
upward=$(echo "$includes" | awk -v ranks="$*" '
  BEGIN { n = split(ranks, pairs, " ")
          for (i = 1; i <= n; i++) { split(pairs[i], kv, ":"); rank[kv[1]] = kv[2] } }
  match($0, /include[[:space:]]*[<"][^<">\/]+\//) {
    split($0, path, "/"); from = path[1]
    to = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]*[<"]/, "", to); sub(/\/$/, "", to)
    if ((from in rank) && (to in rank) && from != to && rank[to] >= rank[from]) print
  }')
status=0
"$(dirname "$0")/includes_inside.sh" "$src" || status=1
report() {
  if [ -n "$2" ]; then
    echo "$1:"
    echo "$2"
    status=1
  fi
}
report "includes of a layer above or beside" "$upward"
report "includes that do not start at a layer's folder" "$unrooted"
exit $status
