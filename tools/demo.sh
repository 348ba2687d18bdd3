#!/usr/bin/env bash
# Installs what the demo needs when it is missing, builds the suite (in
# build/host, without its tests: tools/test.sh turns them on again) and
# opens the board's home on its board, laid out when missing: from there
# every program starts. With a program, that program alone:
#
#   tools/demo.sh [--fresh] [PROGRAM [ARGS...]]
#
# The board (build/host/vboard, or VX31_BOARD) is kept as it is, with its
# recordings, settings and stations; --fresh lays it out afresh first, which
# make-board does only over a board that it laid out itself.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=0
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi
bash tools/deps.sh demo
cmake --preset demo
cmake --build --preset demo -j "$(nproc)"
export VX31_BUILD=$PWD/build/host
export VX31_BOARD=${VX31_BOARD:-$VX31_BUILD/vboard}
[ "$fresh" -eq 0 ] || board/make-board "$VX31_BOARD" --build "$VX31_BUILD"
exec board/run "$@"
