#!/usr/bin/env bash
# The firmware updater on a board under Xvfb, with keys from xdotool.
#
#   updater.sh BUILD_DIR update        confirm screen, highlight keys, the
#                                      five images written: the card compared
#                                      byte for byte, the count screen, keys
#                                      ignored after it
#                                      and then a SIGTERM ends it cleanly
#   updater.sh BUILD_DIR incomplete    Russian board, four of five images:
#                                      nothing written, A leaves
#   updater.sh BUILD_DIR quit          SIGTERM on the confirm screen leaves
#                                      as the leave key does, nothing written
set -euo pipefail
source "$(dirname "$0")/lib.sh"
scenario=${2:?usage: updater.sh BUILD_DIR update|incomplete|quit}
e2e_setup "$1" "updater-$scenario"

MIB=1048576
# Images of a few sizes around the 2 MiB piece: name offset bytes.
images=(
  "mbr-uboot-msc.bin 0 5000"
  "uImage $((4 * MIB)) $((3 * MIB + 5))"
  "rootfs.ext3 $((12 * MIB)) $((2 * MIB))"
  "appfs.ext3 $((112 * MIB)) $((2 * MIB + 1))"
  "configfs.ext3 $((172 * MIB)) $((4 * MIB))"
)
put_images() {  # COUNT
  local i name offset size
  for ((i = 0; i < $1; i++)); do
    read -r name offset size <<< "${images[i]}"
    head -c "$size" /dev/urandom > "$E2E_BOARD/mnt/memory/$name"
  done
}

# Regions of the screens (WxH+X+Y): the dialog, the two button places.
DIALOG=160x136+160+68
OK_PLACE=60x22+169+129
CANCEL_PLACE=60x22+259+129

update() {
  e2e_make_board
  e2e_xvfb
  put_images 5
  local card=$E2E_BOARD/dev/mmcblk0 shots=$E2E_OUT
  e2e_start updater
  e2e_wait_window
  e2e_steady_shot "$shots/confirm.png" 0.3
  cp "$shots/confirm.png" "$E2E_BUILD/e2e/updater.png"
  e2e_key Right
  e2e_steady_shot_changed "$shots/confirm.png" "$shots/cancel.png" 0.3 \
    "highlight leaving OK" $OK_PLACE "highlight reaching CANCEL" $CANCEL_PLACE
  e2e_key Left Control_L
  sleep 0.5
  e2e_shot "$shots/writing.png"
  e2e_expect_changed "writing dialog" "$shots/confirm.png" "$shots/writing.png" $DIALOG
  ! grep -q WRITE "$E2E_BOARD/board/mmcblk0.log" 2> /dev/null || e2e_fail "writing began before the 3-second pause"

  # Writing, the dots (5.6 s), then the count screen.
  e2e_poll 20 grep -q -- "---- write cfgfs ---" "$E2E_OUT/updater.log" || e2e_fail "the update did not end"
  # The last two dots, 600 ms apart, come after that line.
  sleep 1
  e2e_steady_shot "$shots/done.png" 0.7
  cp "$shots/done.png" "$E2E_BUILD/e2e/updater_done.png"
  e2e_expect_changed "count dialog" "$shots/writing.png" "$shots/done.png" $DIALOG
  [ "$(grep -c '^FSYNC$' "$E2E_BOARD/board/mmcblk0.log")" -eq 5 ] || e2e_fail "not every image was synced"

  # Every image at its offset, every other byte of the card as it was.
  local expected=$E2E_OUT/expected-card.img name offset size
  truncate -s "$(stat -c %s "$card")" "$expected"
  for entry in "${images[@]}"; do
    read -r name offset size <<< "$entry"
    dd if="$E2E_BOARD/mnt/memory/$name" of="$expected" bs=1M oflag=seek_bytes seek="$offset" conv=notrunc status=none
  done
  cmp "$card" "$expected" || e2e_fail "the card differs from the images at their offsets"
  rm -f "$expected"

  # No key is read any more: the screen stays, the program does not leave.
  e2e_key Alt_L Control_L Right
  sleep 0.5
  e2e_steady_shot "$shots/after-keys.png"
  e2e_expect_same "count screen" "$shots/done.png" "$shots/after-keys.png" 480x272+0+0
  kill -0 "$E2E_PID" 2> /dev/null || e2e_fail "the updater left after the count screen"

  # A shutdown's SIGTERM ends it as its exit does.
  kill -TERM "$E2E_PID"
  e2e_expect_clean_exit "updater after SIGTERM on the count screen"
  [ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the LCD flush switch was left on"
  echo "updater update: passed"
}

incomplete() {
  e2e_make_board --lang ru
  e2e_xvfb
  put_images 4
  e2e_start updater
  e2e_wait_window
  e2e_steady_shot "$E2E_OUT/incomplete.png" 0.3
  # A pressed during the 3-second pause still counts: the program leaves.
  e2e_key Control_L
  e2e_expect_clean_exit updater
  [ ! -e "$E2E_BOARD/board/mmcblk0.log" ] || e2e_fail "the card was written with an incomplete set"
  [ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the LCD flush switch was left on"
  echo "updater incomplete: passed"
}

quit() {
  e2e_make_board
  e2e_xvfb
  put_images 5
  e2e_start updater
  e2e_wait_window
  sleep 0.5
  e2e_key Right
  kill -TERM "$E2E_PID"
  e2e_expect_clean_exit "updater after SIGTERM on the confirm screen"
  ! grep -q WRITE "$E2E_BOARD/board/mmcblk0.log" 2> /dev/null || e2e_fail "the card was written after a quit"
  [ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the LCD flush switch was left on"
  echo "updater quit: passed"
}

"$scenario"
