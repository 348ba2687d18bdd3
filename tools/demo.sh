#!/usr/bin/env bash
# Installs what is missing, builds the suite, lays out a fresh board and starts
# the suite's main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset host
cmake --build --preset host -j "$(nproc)"
board/make-board build/host/vboard
VX31_BOARD=$PWD/build/host/vboard exec board/run "${@:-usbwatch}"
