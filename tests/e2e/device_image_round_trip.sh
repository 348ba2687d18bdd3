#!/usr/bin/env bash
# The device images' round trip: tools/device-image.sh makes the images from
# the device build, they go into the memory folder of a board, the updater
# writes them under Xvfb, and the card is read back: its appfs region is the
# image byte for byte, an ext3 file system holding exactly the runtime
# install's files (and the resources the image adds), its configfs region
# the settings image.
#
#   device_image_round_trip.sh DEVICE_BUILD HOST_BUILD
set -euo pipefail
source "$(dirname "$0")/lib.sh"
device_build=$(cd "${1:?usage: device_image_round_trip.sh DEVICE_BUILD HOST_BUILD}" && pwd)
[ -x "${2:?}/apps/updater/updater" ] || { echo "FAIL: no host build with the updater at $2" >&2; exit 1; }
e2e_setup "$2" device-image-round-trip
export PATH=$PATH:/usr/sbin:/sbin
MIB=1048576

images=$E2E_OUT/images
bash "$E2E_SRC/tools/device-image.sh" --build "$device_build" "$images" > "$E2E_OUT/device-image.log" 2>&1 \
  || { cat "$E2E_OUT/device-image.log" >&2; e2e_fail "the images were not made"; }
e2e_make_board
e2e_xvfb
memory=$E2E_BOARD/mnt/memory
cp "$images/appfs.ext3" "$images/configfs.ext3" "$memory/"
# The boot loader, kernel and root file system are not the suite's: stand-ins.
head -c 5000 /dev/urandom > "$memory/mbr-uboot-msc.bin"
head -c $((3 * MIB)) /dev/urandom > "$memory/uImage"
head -c $((2 * MIB)) /dev/urandom > "$memory/rootfs.ext3"

e2e_start updater
e2e_wait_window
sleep 0.5
e2e_key Control_L
e2e_poll 60 grep -q -- "---- write cfgfs ---" "$E2E_OUT/updater.log" || e2e_fail "the update did not end"
e2e_poll 10 test "$(grep -c '^FSYNC$' "$E2E_BOARD/board/mmcblk0.log" 2> /dev/null)" = 5 \
  || e2e_fail "not every image was synced"

card=$E2E_BOARD/dev/mmcblk0
region() {  # OFFSET_MIB BYTES OUT
  dd if="$card" of="$3" bs=1M skip="$1" count=$(( ($2 + MIB - 1) / MIB )) status=none
  truncate -s "$2" "$3"
}
region 112 "$(stat -c %s "$images/appfs.ext3")" "$E2E_OUT/card-appfs.ext3"
region 172 "$(stat -c %s "$images/configfs.ext3")" "$E2E_OUT/card-configfs.ext3"
cmp -s "$E2E_OUT/card-appfs.ext3" "$images/appfs.ext3" || e2e_fail "the card's appfs region is not the image"
cmp -s "$E2E_OUT/card-configfs.ext3" "$images/configfs.ext3" || e2e_fail "the card's configfs region is not the image"
e2fsck -fn "$E2E_OUT/card-appfs.ext3" > /dev/null 2>&1 || e2e_fail "the card's appfs is not a clean file system"

# Its files against the runtime install, byte for byte.
install=$E2E_OUT/install read_back=$E2E_OUT/read-back
rm -rf "$install" "$read_back" && mkdir -p "$read_back"
DESTDIR=$install cmake --install "$device_build" --component runtime --strip > /dev/null
debugfs -R "rdump /usr $read_back" "$E2E_OUT/card-appfs.ext3" > /dev/null 2>&1
files() { (cd "$1" && find . -type f | LC_ALL=C sort); }
added="./usr/lib/libgcc_s.so.1 ./usr/lib/libstdc++.so.6 ./usr/share/fonts/vx31.ttf"
extra=$(comm -13 <(files "$install") <(files "$read_back") | grep -v '^\./usr/local/dmenu/' | tr '\n' ' ')
[ "$extra" = "$(tr ' ' '\n' <<< "$added" | LC_ALL=C sort | tr '\n' ' ')" ] || e2e_fail "files on the card besides the install: $extra"
missing=$(comm -23 <(files "$install") <(files "$read_back"))
[ -z "$missing" ] || e2e_fail "installed files missing on the card: $missing"
while read -r f; do
  cmp -s "$install/$f" "$read_back/$f" || e2e_fail "$f on the card differs from the install"
done < <(files "$install")
count=$(files "$install" | wc -l)
rm -rf "$install" "$read_back" "$E2E_OUT"/card-*.ext3 "$images"
echo "the card's appfs holds the $count installed files"
