#!/usr/bin/env bash
# tesli_c_program.sh BUILD_DIR SOURCE EXPORTS NM CC CFLAGS [EMULATOR]
# Installs the build into a fresh folder, builds the C program SOURCE with the
# flags of `pkg-config tesli` alone, runs it, and checks that the library's
# dynamic symbols are exactly the names listed in EXPORTS.
# EMULATOR: the command, its words separated by ";", that runs the program.
set -euo pipefail
build=$1 source=$2 exports=$3 nm=$4 cc=$5 cflags=$6
IFS=';' read -ra emulator <<<"${7:-}"
dest=$build/test-boards/tesli-c-program.$$
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" > /dev/null

export PKG_CONFIG_SYSROOT_DIR=$dest PKG_CONFIG_LIBDIR=$dest/usr/lib/pkgconfig
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -Wall -Wextra -Werror $cflags $(pkg-config --cflags tesli) "$source" -o "$dest/program" \
  $(pkg-config --libs tesli)
out=$(LD_LIBRARY_PATH=$dest/usr/lib SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${emulator[@]}" "$dest/program")
expected="items=12 page=11 cur=11 words=1 started=1 crc=2dfd2d88"
[ "$out" = "$expected" ] || { printf 'expected: %s\ngot:      %s\n' "$expected" "$out" >&2; exit 1; }

symbols=$("$nm" -D --defined-only "$dest/usr/lib/libtesli.so" | awk '{print $NF}' | LC_ALL=C sort -u)
wanted=$(grep -v '^#' "$exports" | LC_ALL=C sort -u)
if [ "$symbols" != "$wanted" ]; then
  echo "exported but not listed:" $(comm -23 <(echo "$symbols") <(echo "$wanted")) >&2
  echo "listed but not exported:" $(comm -13 <(echo "$symbols") <(echo "$wanted")) >&2
  exit 1
fi
echo "$out; $(wc -l <<<"$symbols") exports"
