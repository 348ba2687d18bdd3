#!/usr/bin/env bash
# tools/device-image.sh on the device build and on bad input.
#
#   device_image.sh BUILD_DIR
#
# The images: clean file systems; appfs holds the runtime component's files,
# stripped, byte for byte, with the font, the launcher's sounds and wallpaper
# and the C++ runtime, and nothing else; configfs holds the launcher's file
# with a checksum that matches. Bad input: a missing build, an OUT that holds
# files of somebody else's (refused, nothing deleted), an install too large
# for appfs's room (a clear error, no image left).
set -euo pipefail
build=$(cd "${1:?usage: device_image.sh BUILD_DIR}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
export PATH=$PATH:/usr/sbin:/sbin
work=$build/test-boards/device-image-tool.$$
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
image_tool() { bash "$src/tools/device-image.sh" "$@"; }

# The images of the build.
image_tool --build "$build" "$work/out" > "$work/out.log" 2>&1 || { cat "$work/out.log" >&2; fail "no images made"; }
for fs in appfs configfs; do
  e2fsck -fn "$work/out/$fs.ext3" > /dev/null 2>&1 || fail "$fs.ext3 is not clean"
done
[ "$(stat -c %s "$work/out/appfs.ext3")" -eq $((60 * 1048576)) ] || fail "appfs.ext3 is not the size of its room"
grep -q "not made by this project" "$work/out.log" || fail "the missing three images are not explained"

DESTDIR=$work/install cmake --install "$build" --component runtime --strip > /dev/null
mkdir -p "$work/config" "$work/appfs"
debugfs -R "rdump / $work/config" "$work/out/configfs.ext3" > /dev/null 2>&1
debugfs -R "rdump /usr $work/appfs" "$work/out/appfs.ext3" > /dev/null 2>&1
top=$(debugfs -R "ls -p /" "$work/out/appfs.ext3" 2> /dev/null | awk -F/ 'NF > 5 { print $6 }' | LC_ALL=C sort | tr '\n' ' ')
[ "$top" = ". .. lost+found usr " ] || fail "appfs's top folder holds more than usr: $top"
appfs_files() { (cd "$1" && find . -type f | LC_ALL=C sort); }
extras=$(printf '%s\n' ./usr/lib/libgcc_s.so.1 ./usr/lib/libstdc++.so.6 ./usr/share/fonts/vx31.ttf \
         ./usr/local/dmenu/resources/sounds/s2/2.wav ./usr/local/dmenu/resources/sounds/s2/3.wav \
         ./usr/local/dmenu/resources/sounds/s2/4.wav ./usr/local/dmenu/wallpapers/wallp.png | LC_ALL=C sort)
installed=$(appfs_files "$work/install")
in_image=$(appfs_files "$work/appfs")
wanted=$(printf '%s\n%s\n' "$installed" "$extras" | LC_ALL=C sort)
[ "$in_image" = "$wanted" ] || fail "appfs's files differ from the runtime install:
$(diff <(echo "$wanted") <(echo "$in_image") | head -20)"
while read -r f; do
  cmp -s "$work/install/$f" "$work/appfs/$f" || fail "appfs: $f differs from the install"
done <<< "$installed"
! readelf -S "$work/install/usr/bin/pwrshow" | grep -q '\.symtab' || fail "the programs are not stripped"
ini=$work/config/dmenu/dmenu.ini
[ -f "$ini" ] || fail "configfs holds no dmenu/dmenu.ini"
for d in ap fm mplayer; do [ -d "$work/config/$d" ] || fail "configfs has no folder $d"; done
crc=$(python3 -c 'import sys, zlib, struct
data = open(sys.argv[1], "rb").read()
print(struct.pack("<I", zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF).hex())' "$ini")
[ "$crc" = "$(od -An -tx1 "$work/config/dmenu/crc_tmp.ini" | tr -d ' \n')" ] || fail "crc_tmp.ini does not check"

# Bad input.
expect_refusal() {  # WHAT STATUS TEXT ARGS...
  local what=$1 status=$2 text=$3 got=0
  shift 3
  image_tool "$@" > "$work/refusal.log" 2>&1 || got=$?
  [ "$got" -eq "$status" ] || fail "$what: status $got, not $status"
  grep -q -- "$text" "$work/refusal.log" || fail "$what: no message \"$text\": $(cat "$work/refusal.log")"
}
expect_refusal "a missing build" 1 "no build at" --build "$work/no-such-build" "$work/o1"
[ ! -e "$work/o1" ] || fail "a missing build left an OUT folder"
mkdir -p "$work/theirs" && echo keep > "$work/theirs/notes.txt"
expect_refusal "somebody else's folder" 1 "did not make" --build "$build" "$work/theirs"
[ "$(ls -A "$work/theirs")" = notes.txt ] && [ "$(cat "$work/theirs/notes.txt")" = keep ] \
  || fail "somebody else's folder was changed"
expect_refusal "an unknown option" 2 "unknown option" --bogus "$work/o2"
# A build whose runtime install holds more than appfs's room.
fake=$work/fake-build
mkdir -p "$fake/CMakeFiles/3"
echo 'VX31_DEVICE:BOOL=ON' > "$fake/CMakeCache.txt"
cp "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake "$fake/CMakeFiles/3/"
cat > "$fake/cmake_install.cmake" <<'EOF'
file(MAKE_DIRECTORY "$ENV{DESTDIR}/usr/bin")
execute_process(COMMAND head -c 70000000 /dev/urandom OUTPUT_FILE "$ENV{DESTDIR}/usr/bin/huge")
EOF
expect_refusal "an install over appfs's room" 1 "appfs.ext3: its files .* do not fit its room of 61440 KiB" \
  --build "$fake" "$work/o3"
[ ! -e "$work/o3/appfs.ext3" ] || fail "an image that does not fit was left"

[ "$failures" -eq 0 ] || exit 1
echo "images checked: $(wc -l <<< "$installed") installed files in appfs"
