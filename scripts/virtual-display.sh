#!/usr/bin/env bash
# Starts Xvfb and a window manager on a free display number and prints "DISPLAY PID_XVFB PID_WM".
# The window manager is openbox unless `--wm icewm` asks for the other one the tests place
# windows under. Used by `make run` without a display and by the native end-to-end tests.
set -euo pipefail
wm_name=openbox
while [ $# -gt 0 ]; do
  case $1 in
    --wm) wm_name=${2:?--wm needs a window manager: openbox or icewm}; shift 2 ;;
    *) echo "virtual-display.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
case $wm_name in
  openbox) wm_command=(openbox --sm-disable) ;;
  # Without its task bar the work area is the whole screen, as under openbox.
  icewm) wm_command=(env ICEWM_PRIVCFG="$(dirname "$0")/icewm" icewm) ;;
  *) echo "virtual-display.sh: unknown window manager $wm_name (openbox or icewm)" >&2; exit 2 ;;
esac

# Xvfb picks the display number itself (-displayfd) and writes it once it accepts clients, so
# two starts at the same moment can never pick the same number.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
number=$(timeout 20 head -n1 "$fifo" || true)
rm -f "$fifo"
if ! [[ $number =~ ^[0-9]+$ ]]; then
  kill "$xvfb" 2>/dev/null || true
  echo "virtual-display.sh: Xvfb did not start" >&2
  exit 1
fi
display=":$number"
DISPLAY="$display" "${wm_command[@]}" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 50); do
  DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
echo "$display $xvfb $wm"
