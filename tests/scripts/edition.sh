# The edition constants a build was made with, read from its CMake cache. Sourced:
#
#   . tests/scripts/edition.sh
#   edition_of BUILD_DIR NAME      prints the constant's value (0 or 1)
#   online_play_in BUILD_DIR       succeeds when the edition has online play
readonly kNotInEdition="online play is not part of this edition"

edition_of() {
  sed -n "s/^$2:STRING=//p" "$1/CMakeCache.txt"
}

# Online play belongs to the edition whose title offers the connection choice.
online_play_in() {
  [ "$(edition_of "$1" RegionalEdition)" = 0 ] && [ "$(edition_of "$1" NoRecordMode)" = 0 ]
}
