#!/usr/bin/env bash
# make_board.sh BUILD_DIR
# make-board lays a board over a new folder, an empty one or a board it laid
# out before, and leaves everything else as it is: it refuses before it
# deletes anything. The runs use a copy of board/ in a scratch source tree,
# with a scratch home folder; a refused run finds an rm that only logs.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(realpath -m -- "$1/test-boards/make-board.$$")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/board" "$work/src/tools" "$work/home" "$work/no-rm" "$work/build/sample-music"
cp "$src/board/make-board" "$src/board/layout" "$src/board/board_assets.py" "$work/src/board/"
cp "$src/tools/png_file.py" "$work/src/tools/"
make_board=$work/src/board/make-board
printf 'tune\n' > "$work/build/sample-music/tune.ogg"
printf '#!/bin/sh\necho "rm $*" >> "%s/rm.log"\nexit 1\n' "$work" > "$work/no-rm/rm"
chmod +x "$work/no-rm/rm"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
marker=board/.vx31-board

# name | folder to plant (with a file keep.txt; "marked" adds the marker) |
# the argument given to make-board | what the refusal says
refusals=(
  "a folder of files|notes|$work/notes|is not a board laid out by make-board"
  "the same by a relative path|notes|notes|is not a board laid out by make-board"
  "a plain file|-|$work/home/keep.txt|is not a folder"
  "the root folder|-|/|refusing to lay a board over /"
  "the home folder, marked|home marked|$work/home|it holds $work/home"
  "a link to the home folder|home marked|$work/link-to-home|it holds $work/home"
  "the source tree, marked|src marked|$work/src|it holds $work/src"
  "a folder holding the source tree|-|$work|it holds $work/src"
)
ln -s "$work/home" "$work/link-to-home"
for row in "${refusals[@]}"; do
  IFS='|' read -r name plant arg says <<<"$row"
  read -r folder marked <<<"$plant"
  printf 'keep\n' > "$work/home/keep.txt"
  if [ "$folder" != - ]; then
    mkdir -p "$work/$folder"
    printf 'keep\n' > "$work/$folder/keep.txt"
    [ -z "$marked" ] || { mkdir -p "$work/$folder/board"; : > "$work/$folder/$marker"; }
  fi
  rm -f "$work/rm.log"
  status=0
  out=$(cd "$work" && HOME=$work/home PATH=$work/no-rm:$PATH "$make_board" "$arg" --build "$work/build" 2>&1) \
    || status=$?
  [ "$status" -ne 0 ] || fail "$name: laid out"
  [[ $out == *"$says"* ]] || fail "$name: expected \"$says\", got: $out"
  [ ! -e "$work/rm.log" ] || fail "$name: deleted: $(cat "$work/rm.log")"
  [ "$folder" = - ] || [ -f "$work/$folder/keep.txt" ] || fail "$name: $folder/keep.txt is gone"
  [ -f "$work/home/keep.txt" ] || fail "$name: home/keep.txt is gone"
done

# A board, with what the layout and the build give it.
laid_out() {  # NAME DIR
  [ -f "$2/$marker" ] || fail "$1: no $marker"
  [ "$(cat "$2/proc/jz/battery" 2> /dev/null)" = 950 ] || fail "$1: no battery file"
  [ -d "$2/tmp" ] || fail "$1: no /tmp"
  [ -f "$2/dev/mixer" ] || fail "$1: no /dev/mixer"
  [ "$(cat "$2/mnt/sd/music/tune.ogg" 2> /dev/null)" = tune ] || fail "$1: not the build's music"
}
run() {  # NAME DIR
  HOME=$work/home "$make_board" "$2" --build "$work/build" > "$work/run.log" 2>&1 \
    || fail "$1: refused: $(cat "$work/run.log")"
  laid_out "$1" "$2"
}
run "a new folder" "$work/boards/one"
printf 'old\n' > "$work/boards/one/old.txt"
run "the board laid out before" "$work/boards/one"
[ ! -e "$work/boards/one/old.txt" ] || fail "the board laid out before: old files stay"
mkdir -p "$work/boards/empty"
run "an empty folder" "$work/boards/empty"

[ "$failures" -eq 0 ] || exit 1
echo "make-board replaces nothing but its own boards"
