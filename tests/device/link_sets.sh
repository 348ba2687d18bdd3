#!/usr/bin/env bash
# Every deliverable of a build records exactly the shared libraries that its
# line of the deliverables lists, besides its language runtime: the C++
# programs and the library may also need libstdc++, libgcc_s, libm and libc;
# the three tools of the C library alone need libc and nothing else. With
# --board-side (a build whose programs link the board's side of the kernel
# controls, which is C++ and linked into those tools statically) they may
# also need the rest of the C library that it asks for: libm and the loader.
#
#   link_sets.sh [--board-side] READELF FILE...   each FILE a deliverable
set -euo pipefail
board_side=0
if [ "${1:-}" = --board-side ]; then board_side=1; shift; fi
readelf=${1:?usage: link_sets.sh [--board-side] READELF FILE...}
shift

# Deliverable, then the libraries of its line. tunova's line also names
# SDL_mixer, but the player plays no key sounds: it calls nothing of it, and
# an unused library is not recorded. A library marked @run is opened at run
# time (dlopen) rather than recorded, since the loader's work on it and the
# many libraries it brings took longer than all the rest of a start: the key
# sounds open SDL_mixer after the first frame, and SDL_image is opened for a
# picture other than a PNG (the PNGs are libpng's, linked in). Such a
# deliverable must not record it and must name its soname for dlopen.
lines() {
  cat <<'EOF'
libtesli.so SDL SDL_image SDL_ttf SDL_mixer SDL_gfx
tunova SDL SDL_image@run SDL_ttf
tunova_set SDL SDL_image@run SDL_ttf SDL_mixer@run
fm_radio SDL SDL_image@run SDL_ttf
fm_settings SDL SDL_image@run SDL_ttf SDL_mixer@run
vidset SDL SDL_image@run SDL_ttf SDL_mixer@run
recorder SDL SDL_image@run SDL_ttf
updater SDL SDL_image@run SDL_ttf
calc SDL m
watcher SDL SDL_ttf
watcher_countdown SDL SDL_ttf
pwrshow c-only
usbwatch c-only
flashput c-only
EOF
}

soname_of() {  # a line's library name -> the start of its soname
  case $1 in
    SDL) echo libSDL-1.2.so ;;
    SDL_image) echo libSDL_image-1.2.so ;;
    SDL_ttf) echo libSDL_ttf-2.0.so ;;
    SDL_mixer) echo libSDL_mixer-1.2.so ;;
    SDL_gfx) echo libSDL_gfx.so ;;
    m) echo libm.so ;;
  esac
}

failed=0
for file in "$@"; do
  name=$(basename "$file")
  line=$(lines | awk -v n="$name" '$1 == n { $1 = ""; print }')
  if [ -z "$line" ]; then
    echo "FAIL: $name has no line in this test"; failed=1; continue
  fi
  needed=$("$readelf" -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  allowed=(libc.so)
  wanted=()
  if [ "$line" = " c-only" ]; then
    [ "$board_side" -eq 0 ] || allowed+=(libm.so ld-linux ld.so)
  else
    allowed+=(libstdc++.so libgcc_s.so libm.so)
    for lib in $line; do
      case $lib in
        *@run) soname=$(soname_of "${lib%@run}")
               grep -aq "$soname" "$file" || { echo "FAIL: $name does not name $soname to open it"; failed=1; } ;;
        *) wanted+=("$(soname_of "$lib")") ;;
      esac
    done
    allowed+=("${wanted[@]}")
  fi
  for w in "${wanted[@]}"; do
    grep -q "^$w" <<< "$needed" || { echo "FAIL: $name does not record $w"; failed=1; }
  done
  while read -r n; do
    [ -n "$n" ] || continue
    ok=0
    for a in "${allowed[@]}"; do [[ $n == "$a"* ]] && ok=1; done
    [ "$ok" -eq 1 ] || { echo "FAIL: $name needs $n, which its line does not list"; failed=1; }
  done <<< "$needed"
  echo "$name: $(tr '\n' ' ' <<< "$needed")"
done
exit "$failed"
