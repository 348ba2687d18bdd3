#!/usr/bin/env bash
# Remakes the README's screenshots (docs/tunova.png, docs/tunova_set.png,
# docs/fm_radio.png, docs/fm_settings.png)
# with the end-to-end runs that take them, on a build (default build/host).
#
#   tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/host}
bash tests/e2e/music_player.sh "$build" screen
bash tests/e2e/music_settings.sh "$build"
bash tests/e2e/radio.sh "$build" search
bash tests/e2e/radio.sh "$build" settings
mkdir -p docs
cp "$build/e2e/tunova.png" "$build/e2e/tunova_set.png" "$build/e2e/fm_radio.png" "$build/e2e/fm_settings.png" docs/
echo "docs/tunova.png, docs/tunova_set.png, docs/fm_radio.png and docs/fm_settings.png remade"
