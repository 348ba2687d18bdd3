#!/usr/bin/env bash
# board_side_planted.sh BUILD_DIR NM BOARD_ROOT BOARD_PROGRAM PROGRAM...
# The device image test catches the board's side in an image: copies of the
# device build's image, each with one board-side file planted, must fail it
# and name that file. BOARD_PROGRAM is a program of the build linked with the
# board's side.
set -euo pipefail
build=$1 nm=$2 board_root=$3 board_program=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
work=$build/test-boards/board-side-planted.$$
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/image cmake --install "$build" > /dev/null

failures=0
# what is planted | where in the image
plants=(
  "$board_program|usr/bin/usbwatch"
  "$build/board/libkernel_controls_board.a|usr/lib/libkernel_controls_board.a"
)
for row in "${plants[@]}"; do
  IFS='|' read -r planted at <<<"$row"
  rm -rf "$work/copy"
  cp -a "$work/image" "$work/copy"
  cp "$planted" "$work/copy/$at"
  status=0
  out=$(bash "$here/install_layout.sh" --image "$work/copy" "$build" "$nm" "$board_root" "$@" 2>&1) || status=$?
  if [ "$status" -eq 0 ] || [[ $out != *"/$at holds the virtual board's side"* ]]; then
    echo "FAIL: $(basename "$planted") planted at /$at was not caught: $out" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "every planted board-side file caught"
