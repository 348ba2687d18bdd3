#!/usr/bin/env bash
# tesli_c_program.sh BUILD_DIR SOURCE EXPORTS NM CC CFLAGS SDL_ROOT ARCH [EMULATOR]
# Lays out a reader's sysroot: the build's runtime and development components
# installed into a fresh folder, beside SDL's headers, pkg-config file and
# library from SDL_ROOT (the host's "/", or the device build's sysroot) in the
# multiarch folder ARCH. Builds the C program SOURCE there with the flags of
# `pkg-config tesli` alone, runs it, and checks that the library's dynamic
# symbols are exactly the names listed in EXPORTS.
# EMULATOR: the command, its words separated by ";", that runs the program.
set -euo pipefail
build=$1 source=$2 exports=$3 nm=$4 cc=$5 cflags=$6 sdl_root=$7 arch=$8
IFS=';' read -ra emulator <<<"${9:-}"
dest=$build/test-boards/tesli-c-program.$$
trap 'rm -rf "$dest"' EXIT
for component in runtime development; do
  DESTDIR=$dest cmake --install "$build" --component "$component" > /dev/null
done
source "$(dirname "$0")/../support/reader_sysroot.sh"
reader_sysroot "$dest" "$sdl_root" "$arch"
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -Wall -Wextra -Werror $cflags $(pkg-config --cflags tesli) "$source" -o "$dest/program" \
  $(pkg-config --libs tesli)
out=$(LD_LIBRARY_PATH=$dest/usr/lib SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${emulator[@]}" "$dest/program")
expected="items=12 page=11 cur=11 words=1 started=1 crc=2dfd2d88"
[ "$out" = "$expected" ] || { printf 'expected: %s\ngot:      %s\n' "$expected" "$out" >&2; exit 1; }

symbols=$("$nm" -D --defined-only "$dest/usr/lib/libtesli.so" | awk '$(NF-1) ~ /^[A-Z]$/ {print $NF}' | LC_ALL=C sort -u)
wanted=$(grep -v '^#' "$exports" | LC_ALL=C sort -u)
if [ "$symbols" != "$wanted" ]; then
  echo "exported but not listed:" $(comm -23 <(echo "$symbols") <(echo "$wanted")) >&2
  echo "listed but not exported:" $(comm -13 <(echo "$symbols") <(echo "$wanted")) >&2
  exit 1
fi
echo "$out; $(wc -l <<<"$symbols") exports"
