#!/usr/bin/env bash
# reader_on_board.sh BUILD_DIR PROBE_SOURCE CC CFLAGS SDL_ROOT ARCH [EMULATOR]
# SDL_ROOT, ARCH: where SDL comes from (tests/support/reader_sysroot.sh).
# EMULATOR: the command, its words separated by ";", that runs the probe.
set -euo pipefail
build=$1 probe=$2 cc=$3 cflags=$4 sdl_root=$5 arch=$6
IFS=';' read -ra emulator <<<"${7:-}"
src=$(cd "$(dirname "$0")/../.." && pwd)
board=$build/test-boards/reader-e2e.$$
trap 'rm -rf "$board"' EXIT
"$src/board/make-board" "$board" --build "$build" > /dev/null

reader=$board/usr/local/apps/reader/bin
source "$src/tests/support/reader_sysroot.sh"
reader_sysroot "$board" "$sdl_root" "$arch"
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -Wall -Wextra -Werror $cflags $(pkg-config --cflags tesli) "$probe" -o "$reader/probe" \
   $(pkg-config --libs tesli)

# A book in GB18030, without any mark: the area's set.
printf '\xd6\xd0\xce\xc4\xca\xe9\xbc\xae\n' > "$board/mnt/memory/book.txt"
# The board is the reader's device: a host build's library resolves device
# paths under it, and takes the book's path, which lies there, as it stands.
out=$(cd "$reader" && VX31_BOARD=$board LD_LIBRARY_PATH=$board/usr/lib "${emulator[@]}" ./probe "$board/mnt/memory/book.txt")
last=$(tail -n 1 <<<"$out")
expected="text=中文 © charset=cp936/936 detected=4"
if [ "$last" != "$expected" ]; then
  printf 'expected: %s\ngot:\n%s\n' "$expected" "$out" >&2
  exit 1
fi
echo "$last"
