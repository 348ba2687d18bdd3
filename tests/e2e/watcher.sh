#!/usr/bin/env bash
# The stopwatch under Xvfb, in either build: it counts while started, holds
# its time while paused, and a clear shows the start time again at the next
# tick; the leave key ends it, and so does a SIGTERM (a shutdown). The screenshot of the counting watch is kept
# as e2e/PROGRAM.png.
#
#   watcher.sh BUILD_DIR watcher|watcher_countdown
set -euo pipefail
source "$(dirname "$0")/lib.sh"
prog=$2
e2e_setup "$1" "$prog"
e2e_make_board
e2e_xvfb

STATUS=400x20+0+20
DIGITS=400x100+0+80

e2e_start "$prog"
e2e_wait_window
# The timer starts one second after the first frame.
sleep 1.5
e2e_steady_shot_window "$E2E_OUT/start.png"
e2e_key Control_L
sleep 2.5
e2e_shot_window "$E2E_OUT/counting.png"
e2e_expect_changed "status line" "$E2E_OUT/start.png" "$E2E_OUT/counting.png" $STATUS
e2e_expect_changed "time" "$E2E_OUT/start.png" "$E2E_OUT/counting.png" $DIGITS

e2e_key Control_L
# Steady over more than a tick: the pause has landed.
e2e_steady_shot_window "$E2E_OUT/paused.png" 1.2
sleep 1.5
e2e_shot_window "$E2E_OUT/paused-later.png"
e2e_expect_same "status line" "$E2E_OUT/start.png" "$E2E_OUT/paused.png" $STATUS
e2e_expect_same "paused time" "$E2E_OUT/paused.png" "$E2E_OUT/paused-later.png" $DIGITS

e2e_key Return
sleep 1.3
e2e_steady_shot_window "$E2E_OUT/cleared.png" 1.2
e2e_expect_same "cleared watch" "$E2E_OUT/start.png" "$E2E_OUT/cleared.png" 400x240+0+0
cp "$E2E_OUT/counting.png" "$E2E_BUILD/e2e/$prog.png"

e2e_key Escape
e2e_expect_clean_exit "$prog"
[ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the LCD flush switch is not off after leaving"

e2e_start "$prog"
e2e_wait_window
sleep 1.5
kill -TERM "$E2E_PID"
e2e_expect_clean_exit "$prog"
[ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the LCD flush switch is not off after a SIGTERM"
echo "$prog: passed"
