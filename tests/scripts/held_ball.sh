#!/bin/sh
# Plays many seeded computer matches on the repository's data pack and checks
# that no player takes and drops the ball more than twice in a row and that no
# held ball lies outside the walls (the HeldBall test, with more matches than CI
# plays).
#
#   tests/scripts/held_ball.sh BUILD_DIR [MATCHES]    (default 2000; a release tree is quick)
set -eu
build=$1
matches=${2:-2000}
root=$(cd "$(dirname "$0")/../.." && pwd)
test=$build/bin/tools_held_ball_test
if [ ! -x "$test" ]; then
  echo "held_ball: $test is missing" >&2
  exit 2
fi
QX_SOURCE_DIR=$root QX_HELD_BALL_MATCHES=$matches "$test" --gtest_brief=1
