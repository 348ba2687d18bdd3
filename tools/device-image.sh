#!/usr/bin/env bash
# Makes, from the device build, the images that the updater writes from the
# memory folder to the card:
#
#   tools/device-image.sh [--build BUILD_DIR] [--base DIR] OUT
#
#   appfs.ext3     the runtime component installed and stripped (programs,
#                  libtesli, code tables, pictures), with the font, the
#                  launcher's key sounds and wallpaper that the programs read
#                  and the C++ runtime of the programs; files at their device
#                  paths from the image's root; sized to its room on the card
#                  (60 MiB from 112 MiB)
#   configfs.ext3  the settings folders (what /usr/etc holds): the launcher's
#                  default file with its checksum file, and the empty folders
#                  of the player, the radio and the video player
#
# The boot loader (mbr-uboot-msc.bin), the kernel (uImage) and the root file
# system (rootfs.ext3) are not made by this project: with --base DIR they are
# taken from DIR, each checked against its room on the card.
# BUILD_DIR defaults to build/mipsel. OUT must be new, empty, or a folder
# that this script made before (it holds .vx31-device-image); only the files
# this script makes are replaced there.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build/mipsel
base=
out=
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --base) base=${2:?--base needs a folder}; shift 2 ;;
    -*) echo "device-image: unknown option $1" >&2; exit 2 ;;
    *) [ -z "$out" ] || { echo "device-image: one OUT folder only" >&2; exit 2; }; out=$1; shift ;;
  esac
done
[ -n "$out" ] || { echo "usage: tools/device-image.sh [--build BUILD_DIR] [--base DIR] OUT" >&2; exit 2; }
die() { echo "device-image: $*" >&2; exit 1; }

KIB=1024
APPFS_ROOM_KIB=$((60 * KIB))
CONFIGFS_KIB=$((8 * KIB))
MADE=(appfs.ext3 configfs.ext3 mbr-uboot-msc.bin uImage rootfs.ext3)
MARKER=.vx31-device-image

cache=$build/CMakeCache.txt
[ -f "$cache" ] && [ -f "$build/cmake_install.cmake" ] \
  || die "no build at $build (cmake --preset mipsel && cmake --build --preset mipsel)"
grep -qx 'VX31_DEVICE:BOOL=ON' "$cache" || die "$build is not a device build (VX31_DEVICE is off)"
for tool in mke2fs e2fsck; do
  command -v "$tool" > /dev/null || [ -x "/usr/sbin/$tool" ] || die "$tool is missing (Debian package e2fsprogs)"
done
export PATH=$PATH:/usr/sbin:/sbin

if [ -e "$out" ]; then
  [ -d "$out" ] || die "$out is not a folder"
  if [ ! -f "$out/$MARKER" ] && [ -n "$(ls -A "$out")" ]; then
    die "$out holds files that this script did not make; it is left as it is"
  fi
fi
mkdir -p "$out"
echo "Device images made by tools/device-image.sh, which may replace them." > "$out/$MARKER"
for f in "${MADE[@]}"; do rm -f "$out/$f"; done
stage=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
app=$stage/app config=$stage/config

# The suite, stripped, as the device has it.
DESTDIR=$app cmake --install "$build" --component runtime --strip > /dev/null
# The font: a CJK-capable one, so that every language's texts render.
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[ -f "$font" ] || die "$font is missing (Debian package fonts-wqy-microhei)"
install -D -m 644 "$font" "$app/usr/share/fonts/vx31.ttf"
# The launcher's sounds and wallpaper, and its default settings file.
python3 "$src/board/board_assets.py" "$stage/launcher" en
cp -R "$stage/launcher/usr/local/dmenu" "$app/usr/local/"
# The C++ runtime of the programs, which the device's C library may lack.
cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
[ -n "$cxx" ] || die "the C++ compiler of $build is not known"
for lib in libstdc++.so.6 libgcc_s.so.1; do
  path=$("$cxx" -print-file-name="$lib")
  [ -f "$path" ] || die "the compiler $cxx has no $lib"
  install -D -m 644 "$(realpath "$path")" "$app/usr/lib/$lib"
done

mkdir -p "$config"/{ap,fm,mplayer}
cp -R "$stage/launcher/usr/etc/dmenu" "$config/"

# An ext3 image of a folder, at its size; the message names what does not fit.
make_ext3() {  # IMAGE FOLDER KIB LABEL
  local need
  need=$(du -sk "$2" | cut -f1)
  if ! mke2fs -q -F -t ext3 -L "$4" -E root_owner=0:0 -d "$2" "$1" "$3k" > "$stage/mke2fs.log" 2>&1; then
    rm -f "$1"
    die "$(basename "$1"): its files ($need KiB) do not fit its room of $3 KiB on the card: $(tail -1 "$stage/mke2fs.log")"
  fi
  e2fsck -fn "$1" > "$stage/e2fsck.log" 2>&1 || { cat "$stage/e2fsck.log" >&2; die "$(basename "$1") is not clean"; }
}
make_ext3 "$out/appfs.ext3" "$app" "$APPFS_ROOM_KIB" appfs
make_ext3 "$out/configfs.ext3" "$config" "$CONFIGFS_KIB" configfs

# The images that are not ours: name and room on the card.
others=("mbr-uboot-msc.bin $((4 * KIB))" "uImage $((8 * KIB))" "rootfs.ext3 $((100 * KIB))")
if [ -n "$base" ]; then
  for entry in "${others[@]}"; do
    read -r name room <<< "$entry"
    [ -f "$base/$name" ] && [ ! -L "$base/$name" ] || die "$base/$name is missing or not a regular file"
    size=$(stat -c %s "$base/$name")
    [ "$size" -le $((room * KIB)) ] || die "$base/$name ($size bytes) does not fit its room of $room KiB on the card"
    cp "$base/$name" "$out/$name"
  done
else
  echo "device-image: mbr-uboot-msc.bin, uImage and rootfs.ext3 (boot loader, kernel, root file system)" \
       "are not made by this project; give --base DIR to take them from DIR"
fi
echo "device images in $out:"
for f in "${MADE[@]}"; do
  [ ! -f "$out/$f" ] || echo "  $f: $(stat -c %s "$out/$f") bytes"
done
