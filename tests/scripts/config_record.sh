# The configuration record the game reads from data/qxcfg.vek, for scripts that
# start it without the configuration tool: keyboard pads, the default keys
# (arrows, then Z, X, C for buttons 1-3), joystick buttons 1-3, volumes 25/50,
# spread 2, English, and the window size word (0 double, 1 normal).
#
#   . tests/scripts/config_record.sh; write_config_record FILE SIZE_WORD
write_config_record() {
  {
    printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
    printf '\310\0\320\0\313\0\315\0\054\0\055\0\056\0\036\0\037\0\040\0\020\0\021\0'
    for j in 1 2 3 4; do printf '\0\0\1\0\2\0\0\0\0\0\0\0\0\0\0\0'; done
    printf '\031\0\062\0\002\0'
    if [ "$2" = 0 ]; then printf '\0\0'; else printf '\1\0'; fi
    printf '\2\0\0\0\0\0\0\0'
  } >"$1"
}
