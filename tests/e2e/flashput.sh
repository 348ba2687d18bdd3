#!/usr/bin/env bash
# flashput from the shell on a board's NAND partitions, the flash read back
# with cmp.
#
#   flashput.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" flashput
e2e_make_board
B=$E2E_BOARD

run() {  # LOG ARGS...: flashput on the board; its exit status
  local log=$1 status=0
  shift
  VX31_BOARD=$B VX31_BUILD=$E2E_BUILD "$E2E_SRC/board/run" flashput "$@" > "$E2E_OUT/$log.out" 2> "$E2E_OUT/$log.err" \
    || status=$?
  return "$status"
}

# A padded image on mtd0 (2048-byte pages): the image, then 0xFF to the page end.
head -c 300000 /dev/urandom > "$B/mnt/memory/pad.img"
run pad -p /dev/mtd0 /mnt/memory/pad.img || e2e_fail "flashput -p failed: $(cat "$E2E_OUT/pad.err")"
cmp -n 300000 "$B/dev/mtd0" "$B/mnt/memory/pad.img" || e2e_fail "mtd0 does not hold the image"
tail=$(( 2048 - 300000 % 2048 ))
[ "$(od -An -v -tx1 -j 300000 -N $tail "$B/dev/mtd0" | tr -d ' \n' | tr -d f)" = "" ] \
  || e2e_fail "the padding is not 0xFF"
grep -qx "oobsize=64 eccbytes=36" "$E2E_OUT/pad.out" || e2e_fail "no oobsize line"

# mtd1 (4096-byte pages, 512 KiB blocks): the second page of the first unit
# fails, and again after the erase (a worn block), the second unit is bad;
# the image lands in the third.
printf 'bad=0x80000\nfail=0x1000,0x1000\n' >> "$B/board/mtd1"
head -c $((1024 * 1024)) /dev/urandom > "$B/mnt/memory/data.img"
run moved /dev/mtd1 /mnt/memory/data.img || e2e_fail "flashput failed: $(cat "$E2E_OUT/moved.err")"
cmp -i $((0x100000)):0 -n $((1024 * 1024)) "$B/dev/mtd1" "$B/mnt/memory/data.img" \
  || e2e_fail "mtd1 does not hold the image at 0x100000"
grep -q "^Erasing failed write from 0x000000000-0x00007ffff$" "$E2E_OUT/moved.err" || e2e_fail "no erase message"
grep -q "^Marking block at 000000000 bad$" "$E2E_OUT/moved.err" || e2e_fail "no marking message"
grep -q "^bad=0x0,0x80000$" "$B/board/mtd1" || e2e_fail "the failed block is not in the bad-block table"

# The same image again without an erase: the chip refuses its programmed
# pages once, so each unit that holds some is erased and written again in
# place; no good block is retired.
run again -q -p /dev/mtd0 /mnt/memory/pad.img || e2e_fail "the rewrite failed: $(cat "$E2E_OUT/again.err")"
cmp -n 300000 "$B/dev/mtd0" "$B/mnt/memory/pad.img" || e2e_fail "mtd0 does not hold the image at 0 again"
[ "$(grep -c "^Erasing failed write" "$E2E_OUT/again.err")" -eq 3 ] || e2e_fail "not three units erased"
! grep -q "^Marking block" "$E2E_OUT/again.err" || e2e_fail "a good block was marked bad: $(cat "$E2E_OUT/again.err")"
! grep -q "^bad=." "$B/board/mtd0" || e2e_fail "mtd0's bad-block table: $(grep bad= "$B/board/mtd0")"

# After the board's erase of the partition the write meets no failure.
VX31_BOARD=$B VX31_BUILD=$E2E_BUILD "$E2E_SRC/board/nand-erase" mtd0 > "$E2E_OUT/erase.out" \
  || e2e_fail "board/nand-erase mtd0 failed"
grep -qx "/dev/mtd0: 64 blocks erased, 0 bad skipped" "$E2E_OUT/erase.out" || e2e_fail "erase: $(cat "$E2E_OUT/erase.out")"
[ "$(tr -d '\377' < "$B/dev/mtd0" | wc -c)" -eq 0 ] || e2e_fail "mtd0 is not erased"
run erased -q -p /dev/mtd0 /mnt/memory/pad.img || e2e_fail "the write after the erase failed"
[ ! -s "$E2E_OUT/erased.err" ] || e2e_fail "the write after the erase: $(cat "$E2E_OUT/erased.err")"
cmp -n 300000 "$B/dev/mtd0" "$B/mnt/memory/pad.img" || e2e_fail "mtd0 does not hold the image after the erase"
# The erase keeps the bad blocks of mtd1 and their marks.
VX31_BOARD=$B VX31_BUILD=$E2E_BUILD "$E2E_SRC/board/nand-erase" mtd1 > "$E2E_OUT/erase1.out" \
  || e2e_fail "board/nand-erase mtd1 failed"
grep -qx "/dev/mtd1: 30 blocks erased, 2 bad skipped" "$E2E_OUT/erase1.out" || e2e_fail "erase: $(cat "$E2E_OUT/erase1.out")"
for args in "" "mtd" "mtd1 mtd0" "/dev/mtd1" "mtd1x"; do
  status=0
  # shellcheck disable=SC2086
  VX31_BOARD=$B "$E2E_SRC/board/nand-erase" $args 2> "$E2E_OUT/erase-usage.err" || status=$?
  [ "$status" -eq 2 ] && grep -qx "usage: board/nand-erase mtdN" "$E2E_OUT/erase-usage.err" \
    || e2e_fail "nand-erase '$args': status $status"
done

# An image that is not a regular file: refused, status 1, the flash untouched.
cp "$B/dev/mtd0" "$E2E_OUT/mtd0.before"
mkfifo "$B/mnt/memory/fifo.img"
ln -s /dev/zero "$B/mnt/memory/zero.img"
for image in fifo.img zero.img; do
  status=0
  run "special-$image" /dev/mtd0 "/mnt/memory/$image" || status=$?
  [ "$status" -eq 1 ] || e2e_fail "flashput with $image: status $status"
  grep -qx "open input file: /mnt/memory/$image is not a regular file" "$E2E_OUT/special-$image.err" \
    || e2e_fail "flashput with $image: $(cat "$E2E_OUT/special-$image.err")"
done
cmp "$B/dev/mtd0" "$E2E_OUT/mtd0.before" || e2e_fail "a special image changed mtd0"
rm -f "$B/mnt/memory/fifo.img" "$B/mnt/memory/zero.img" "$E2E_OUT/mtd0.before"

# A wrong command line: the help on standard error, status 1.
status=0
run usage /dev/mtd0 || status=$?
[ "$status" -eq 1 ] && grep -q "^Usage: flashput" "$E2E_OUT/usage.err" || e2e_fail "usage: status $status"
echo "flashput: passed"
