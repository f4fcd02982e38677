#!/bin/sh
# Fails on an include that climbs out of the folders the include roots allow:
# a path with ".." or an absolute path, which the compiler would find beside
# the including file or anywhere on the disk whatever the roots say.
#
#   includes_inside.sh DIR...
set -eu
escaping=$(grep -rnE --include='*.h' --include='*.cpp' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*\.\.|/)' "$@" || true)
if [ -n "$escaping" ]; then
  echo "includes that climb out of their folder (.. or an absolute path):"
  echo "$escaping"
  exit 1
fi
