#!/usr/bin/env bash
# The video settings under Xvfb: the first run shows FULL SCREEN and ON,
# keys change both values, leaving writes the three lines; a second start on
# a 320 x 240 framebuffer opens a window of that size and keeps the file.
#
#   vidset.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" vidset
e2e_make_board
e2e_xvfb

CONF=$E2E_BOARD/usr/etc/mplayer/vidset.conf
# The value column of each row (x 205, rows at y 27 and 54).
VALUE_0=275x27+205+27
VALUE_1=275x27+205+54

[ ! -e "$CONF" ] || e2e_fail "the board already has $CONF"
e2e_start vidset
e2e_wait_window
sleep 0.3
[ -f "$CONF" ] || e2e_fail "no settings file while the first page shows"
e2e_shot "$E2E_OUT/first.png"
# FULL SCREEN to FIT SCREEN, down to CONTINUE, ON to OFF.
e2e_key Right Down Right
e2e_steady_shot_changed "$E2E_OUT/first.png" "$E2E_OUT/changed.png" 0.3 \
  "display mode value" $VALUE_0 "continue value" $VALUE_1
cp "$E2E_OUT/changed.png" "$E2E_BUILD/e2e/vidset.png"
e2e_key Alt_L
e2e_expect_clean_exit "vidset"
expected=$'Displaymode=FIT SCREEN\nLastPlayPos=1\nVolume=45'
[ "$(cat "$CONF")" = "$expected" ] || e2e_fail "vidset.conf holds: $(cat "$CONF")"
[ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the flush switch is not 0 after the exit"

# The screen's size comes from the framebuffer.
printf 'width=320\nheight=240\n' > "$E2E_BOARD/board/fb0"
e2e_start vidset
e2e_wait_window
size=$(xdotool getwindowgeometry "$E2E_WIN" | sed -n 's/.*Geometry: //p')
[ "$size" = 320x240 ] || e2e_fail "a 320 x 240 framebuffer gave a window of $size"
e2e_steady_shot "$E2E_OUT/small.png" 0.3
e2e_key Alt_L
e2e_expect_clean_exit "vidset"
[ "$(cat "$CONF")" = "$expected" ] || e2e_fail "the second run changed vidset.conf: $(cat "$CONF")"

# A SIGTERM (a shutdown) leaves with the save, as the back key does.
e2e_start vidset
e2e_wait_window
sleep 0.3
e2e_key Right
sleep 0.3
kill -TERM "$E2E_PID"
e2e_expect_clean_exit "vidset"
expected=$'Displaymode=REAL SIZE\nLastPlayPos=1\nVolume=45'
[ "$(cat "$CONF")" = "$expected" ] || e2e_fail "a SIGTERM saved vidset.conf as: $(cat "$CONF")"
echo "vidset: passed"
