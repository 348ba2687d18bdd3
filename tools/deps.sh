#!/usr/bin/env bash
# Installs the Debian packages that are missing for one use of the tree:
#
#   tools/deps.sh demo   building the suite and running it on a board
#                        (tools/demo.sh): compiler, CMake, the SDL stack,
#                        libX11 for the board's function keys, ImageMagick
#                        for the artwork, mplayer, sox, the fonts
#   tools/deps.sh test   everything the tests need besides (tools/test.sh):
#                        GoogleTest, Google Benchmark, clang for the fuzz
#                        targets, Xvfb and xdotool for the end-to-end runs,
#                        the cross compiler, qemu, mmdebstrap and ccache
#                        for the two MIPS builds
set -euo pipefail
demo=(
  build-essential cmake ninja-build pkg-config python3
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev libsdl-gfx1.2-dev libx11-dev libpng-dev
  imagemagick mplayer sox fonts-wqy-microhei fonts-dejavu-core
)
tests=(
  clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xdotool x11-apps
  g++-mipsel-linux-gnu qemu-user mmdebstrap ccache
)
case ${1:-} in
  demo) packages=("${demo[@]}") ;;
  test) packages=("${demo[@]}" "${tests[@]}") ;;
  *) echo "usage: tools/deps.sh demo|test" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
