#!/usr/bin/env bash
# The calculator under Xvfb: 1 2 + 3 = and M+ typed with the arrows and [A]
# leave "15" and the memory mark on its display, drawn from its font picture
# over its keypad picture; the leave key ends it. The screenshot is kept as
# e2e/calc.png.
#
#   calc.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" calc
e2e_make_board
e2e_xvfb

pictures=$E2E_BOARD/usr/local/apps/calc
# The display window of the screen (the keypad is drawn 60 pixels in).
DISPLAY_WINDOW=150x44+84+22

# The expected screen: the keypad picture centred on black, TEXT from the
# font picture ending at x = 220 on row 40, and the mark "m" at (95, 32).
expected_screen() {  # OUT TEXT
  local args=() i c x
  for ((i = 0; i < ${#2}; i++)); do
    c=$(printf '%d' "'${2:i:1}")
    x=$((220 - 10 * ${#2} + 10 * i))
    args+=(\( "$pictures/font10x16.bmp" -crop "10x16+$((c % 16 * 10))+$((c / 16 * 16))" +repage -transparent white \)
           -geometry "+$x+40" -composite)
  done
  args+=(\( "$pictures/font10x16.bmp" -crop "10x16+$((109 % 16 * 10))+$((109 / 16 * 16))" +repage -transparent white \)
         -geometry +95+32 -composite)
  convert -size 320x240 xc:black "$pictures/calc.bmp" -geometry +60+0 -composite "${args[@]}" "$1"
}

e2e_start calc
e2e_wait_window
e2e_steady_shot_window "$E2E_OUT/start.png"
# From the top-left key: down to "1", then 2, +, 3, =, and up to M+.
e2e_key Down Down Down Right Control_L Right Control_L Right Right Control_L Left Control_L \
        Down Right Right Control_L Up Up Up Up Left Left Left Left Control_L
# Steady for longer than a key takes: every key has been handled.
e2e_steady_shot_window "$E2E_OUT/sum.png" 0.5
e2e_expect_changed "display" "$E2E_OUT/start.png" "$E2E_OUT/sum.png" $DISPLAY_WINDOW
expected_screen "$E2E_OUT/expected.png" 15
e2e_expect_same "display" "$E2E_OUT/expected.png" "$E2E_OUT/sum.png" $DISPLAY_WINDOW
e2e_expect_same "keypad" "$E2E_OUT/expected.png" "$E2E_OUT/sum.png" 320x240+0+0
cp "$E2E_OUT/sum.png" "$E2E_BUILD/e2e/calc.png"

e2e_key Escape
e2e_expect_clean_exit "calc"

# A SIGTERM (a shutdown) ends it as the leave key does.
e2e_start calc
e2e_wait_window
sleep 0.3
kill -TERM "$E2E_PID"
e2e_expect_clean_exit "calc"
echo "calc: passed"
