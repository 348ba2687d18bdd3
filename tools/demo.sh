#!/usr/bin/env bash
# Installs what is missing, builds the suite, lays out a fresh board and starts
# the music player on it, playing a sample track with its lyrics (sound where
# the machine has a sound device). Any other program: tools/demo.sh PROGRAM [ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset host
cmake --build --preset host -j "$(nproc)"
board/make-board build/host/vboard
[ $# -gt 0 ] || set -- tunova "/mnt/sd/music/Morning Walk.ogg"
VX31_BOARD=$PWD/build/host/vboard exec board/run "$@"
