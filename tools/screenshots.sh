#!/usr/bin/env bash
# Remakes the README's screenshots (docs/tunova.png, docs/tunova_set.png,
# docs/fm_radio.png, docs/fm_settings.png, docs/calc.png, docs/watcher.png,
# docs/watcher_countdown.png, the power picture's framebuffer
# docs/pwrshow.png, docs/updater.png, docs/updater_done.png, the library
# demo's docs/tesli_demo.png and docs/tesli_demo_book.png, docs/vidset.png and
# docs/recorder.png, and the board home's docs/home.png, docs/home_files.png
# and docs/home_settings.png) with the end-to-end runs that take them, on a build
# (default build/host).
#
#   tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/host}
bash tests/e2e/music_player.sh "$build" screen
bash tests/e2e/music_settings.sh "$build"
bash tests/e2e/calc.sh "$build"
bash tests/e2e/watcher.sh "$build" watcher
bash tests/e2e/watcher.sh "$build" watcher_countdown
bash tests/e2e/pwrshow.sh "$build"
bash tests/e2e/updater.sh "$build" update
bash tests/e2e/tesli_demo.sh "$build"
bash tests/e2e/vidset.sh "$build"
bash tests/e2e/recorder.sh "$build"
bash tests/e2e/radio.sh "$build" search
bash tests/e2e/radio.sh "$build" settings
for scenario in programs browser language; do bash tests/e2e/home.sh "$build" "$scenario"; done
mkdir -p docs
shots=(tunova tunova_set fm_radio fm_settings calc watcher watcher_countdown pwrshow updater updater_done tesli_demo tesli_demo_book vidset recorder home home_files home_settings)
for shot in "${shots[@]}"; do cp "$build/e2e/$shot.png" docs/; done
echo "docs/ remade: ${shots[*]/%/.png}"
