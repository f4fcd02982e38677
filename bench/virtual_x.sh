# Sourced by the benchmark scripts: start_virtual_x LOG starts a virtual X
# server (1280 x 1024, 24 bits) on the first free display from one the
# script's process number picks, points DISPLAY at it and sets xpid.
start_virtual_x() {
  display=$((100 + $$ % 400))
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$1" 2>&1 &
  xpid=$!
  export DISPLAY=":$display"
  sleep 1
}
