#!/usr/bin/env bash
# The library's demo under Xvfb on its 480 x 800 screen: focus, a bookmark,
# opening two books, page keys and every transition; the bookmark file and
# the recent list are checked byte for byte with their checksums.
#
#   tesli_demo.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" tesli-demo
e2e_make_board
e2e_xvfb 480x800x24

SHELF=480x680+0+60   # the list
HINT=480x56+0+744    # the most recent book

expect_file() {  # WHAT DEVICE_PATH HEX
  local got
  [ -f "$E2E_BOARD$2" ] || e2e_fail "$1: no $2"
  got=$(od -An -v -tx1 "$E2E_BOARD$2" | tr -d ' \n')
  [ "$got" = "$3" ] || e2e_fail "$1: $2 holds $got, expected $3"
}

# A bookmark record: type, zoom, landscape, reflow, last page, count, the
# slots' levels, rotations and pages, and slot 0's text (the book's title as
# Latin-1 characters).
bookmark_hex() {  # LAST_PAGE ZOOM COUNT PAGE0 TITLE
  local units=() c i
  for ((i = 0; i < ${#5}; i++)); do
    c=${5:i:1}
    units+=("$(printf '%d' "'$c")")
  done
  while [ ${#units[@]} -lt 640 ]; do units+=(0); done
  e2e_sealed_hex "<6i5i5i5i640H" 1 "$2" 0 0 "$1" "$3" 100 -1 -1 -1 -1 0 -1 -1 -1 -1 "$4" -1 -1 -1 -1 "${units[@]}"
}

recent_hex() {  # PATH...
  local args=("$#") p
  for p in "$@"; do args+=("$p"); done
  for ((p = $#; p < 5; p++)); do args+=(/); done
  # Unused slots are zero: "/" stands for them and is cleared below.
  python3 - "$(e2e_sealed_hex "<i256s256s256s256s256s" "${args[@]}")" "$#" <<'PY'
import struct, sys
data = bytearray(bytes.fromhex(sys.argv[1])[:-4])
for i in range(int(sys.argv[2]), 5):
    data[4 + 256 * i:4 + 256 * (i + 1)] = bytes(256)
crc = 0
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
print((bytes(data) + struct.pack("<I", crc)).hex())
PY
}

# Waits until the demo has drawn all that its first N key presses asked
# for and waits for the next: no screenshot is taken before. Slow builds
# (sanitizers, a loaded machine) draw the paced transitions late.
settled() {  # N
  e2e_poll 60 grep -qx "tesli_demo: idle after key $1" "$E2E_OUT/tesli_demo.log" ||
    e2e_fail "the demo did not settle after key $1"
}

e2e_start tesli_demo
e2e_wait_window
settled 0
e2e_steady_shot "$E2E_OUT/shelf.png"

# Two down: the third book.
e2e_key Down Down
settled 2
e2e_steady_shot "$E2E_OUT/focus.png"
e2e_expect_changed "focus" "$E2E_OUT/shelf.png" "$E2E_OUT/focus.png" $SHELF

# A bookmark on the third book, "Café Nights" (its path is Latin-1).
e2e_key Tab
settled 3
e2e_wait_file "/boot/local/apps/read/bookmark/Caf"$'\xe9'" Nights.txt.bmark" 5
title="Caf"$'\xe9'" Nights"
expect_file "bookmark" "/boot/local/apps/read/bookmark/$title.txt.bmark" \
  "$(bookmark_hex 0 0 1 10 "Caf$(printf '\u00e9') Nights")"

# Open it (pop page), close it (push page): the recent list and the last page.
e2e_key Return
settled 4
e2e_steady_shot "$E2E_OUT/book.png"
e2e_expect_changed "open book" "$E2E_OUT/focus.png" "$E2E_OUT/book.png" $SHELF
e2e_key Alt_L
settled 5
expect_file "recent list" /usr/local/etc/recent.dat "$(recent_hex "/mnt/sd/books/$title.txt")"
expect_file "last book" "/boot/local/apps/read/bookmark/$title.txt.bmark" \
  "$(bookmark_hex 15 100 1 10 "Caf$(printf '\u00e9') Nights")"

# The next page (change page), its first book opened and closed.
e2e_steady_shot "$E2E_OUT/before-page.png"
e2e_key Right
settled 6
e2e_steady_shot "$E2E_OUT/page2.png"
e2e_expect_changed "next page" "$E2E_OUT/before-page.png" "$E2E_OUT/page2.png" $SHELF
e2e_key Return
settled 7
e2e_key Alt_L
settled 8
expect_file "recent list" /usr/local/etc/recent.dat "$(recent_hex /mnt/sd/books/Harbour.txt "/mnt/sd/books/$title.txt")"
e2e_steady_shot "$E2E_OUT/recent.png"
e2e_expect_changed "most recent book" "$E2E_OUT/page2.png" "$E2E_OUT/recent.png" $HINT
cp "$E2E_OUT/recent.png" "$E2E_BUILD/e2e/tesli_demo.png"
cp "$E2E_OUT/book.png" "$E2E_BUILD/e2e/tesli_demo_book.png"

# Every transition; each ends on the shelf as it was.
for effect in 1 2 3 4 5 6 7; do
  e2e_key "$effect"
  settled $((8 + effect))
  e2e_steady_shot "$E2E_OUT/after-$effect.png"
  e2e_expect_same "shelf after transition $effect" "$E2E_OUT/recent.png" "$E2E_OUT/after-$effect.png" 480x800+0+0
done

e2e_key Alt_L
e2e_expect_clean_exit "tesli_demo"
grep -q "tesli_demo: bye" "$E2E_OUT/tesli_demo.log" || e2e_fail "no goodbye"
echo "library demo: passed"
