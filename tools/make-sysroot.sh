#!/usr/bin/env bash
# Makes the device build's sysroot: the target's SDL libraries, their headers
# and GoogleTest for 32-bit little-endian MIPS, extracted from the machine's
# own Debian sources. Nothing is installed on the host: a multiarch install of
# these packages would break the host's own. Does nothing when the sysroot is
# complete already.
#   tools/make-sysroot.sh [DIR]   (default build/sysroot-mipsel)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build/sysroot-mipsel}
[ -f "$root/.complete" ] && exit 0

packages=(
  libc6-dev libstdc++6
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev libsdl-gfx1.2-dev
  libgtest-dev libgmock-dev
)
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$f" ] && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || { echo "no apt sources on this machine" >&2; exit 1; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

rm -rf "$root.part"
mkdir -p "$(dirname "$root")"
mmdebstrap --quiet --arch=mipsel --variant=extract \
  --include="$(IFS=,; echo "${packages[*]}")" \
  "$suite" "$root.part" "${sources[@]}"
touch "$root.part/.complete"
rm -rf "$root"
mv "$root.part" "$root"
echo "sysroot ready: $root"
