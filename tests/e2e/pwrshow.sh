#!/usr/bin/env bash
# The power picture on a board: the installed program run as the launcher
# would, then the framebuffer turned into a PNG (board/fb-png), which shows
# the source picture; kept as e2e/pwrshow.png.
#
#   pwrshow.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" pwrshow
e2e_make_board

e2e_start pwrshow
e2e_expect_clean_exit "pwrshow"
[ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 1 ] || e2e_fail "the LCD flush switch is not on"
"$E2E_SRC/board/fb-png" "$E2E_OUT/fb0.png" "$E2E_BOARD"
e2e_expect_same "framebuffer" "$E2E_SRC/apps/pwrshow/bootpic.png" "$E2E_OUT/fb0.png" 480x272+0+0
cp "$E2E_OUT/fb0.png" "$E2E_BUILD/e2e/pwrshow.png"
echo "pwrshow: passed"
