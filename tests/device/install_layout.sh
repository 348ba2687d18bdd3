#!/usr/bin/env bash
# install_layout.sh [--image DIR] BUILD_DIR NM BOARD_ROOT PROGRAM...
# Installs the device build into a fresh DESTDIR (or checks the image DIR)
# and checks that it is laid out as the device's file system: each program in
# its folder beside the files it reads from there, the library with its header
# and pkg-config file, every binary built for 32-bit little-endian MIPS, every
# export of the library present under C linkage, and nothing of the virtual
# board (BOARD_ROOT is the board that the build lays out) in any file.
set -euo pipefail
image=
if [ "$1" = --image ]; then image=$2; shift 2; fi
build=$1 nm=$2 board_root=$3
shift 3
built=" $* "  # the programs that the build defines
if [ -n "$image" ]; then
  dest=$image
else
  dest=$build/test-boards/device-image.$$
  trap 'rm -rf "$dest"' EXIT
  DESTDIR=$dest cmake --install "$build" > /dev/null
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

is_mipsel_elf() {  # ELF magic, 32-bit class, little-endian; machine 8 (MIPS)
  local header
  header=$(od -An -tx1 -N20 "$1" | tr -d ' \n')
  [ "${header:0:12}" = 7f454c460101 ] && [ "${header:36:4}" = 0800 ]
}

check_file() {
  if [ ! -f "$dest/$1" ]; then fail "missing /$1"; fi
}

check_binary() {
  check_file "$1"
  [ -f "$dest/$1" ] || return 0
  is_mipsel_elf "$dest/$1" || fail "/$1 is not a 32-bit little-endian MIPS ELF file"
}

# A program of the suite: its folder and the files it reads, relative to that
# folder. Only the programs that the build defines are looked for.
program() {
  local name=$1 folder=$2
  shift 2
  [[ $built == *" $name "* ]] || return 0
  built=${built/ $name / }
  check_binary "$folder/$name"
  [ -x "$dest/$folder/$name" ] || fail "/$folder/$name is not executable"
  local f
  for f in "$@"; do check_file "$folder/$f"; done
}

player_tables=(table/{big5_unicode,unicode_big5,gb18030_unicode,unicode_gb18030}_tbl.bin)
player_pictures=(res/{zhuangshi,AudioSpeaker,bottommp3,circle,play,pause,stop,pdp,pdu,charge_b,batzero_b,batfull_b}.png
                 res/{AudioAllCycle,shunxu,AudioRadomPly,AudioSingleCycle,danqu,list_bottom,rev}.png)

radio_pictures=(resource/fm/{list_bottom,rev,batzero_b,batfull_b,charge_b,AudioSpeaker,fm_big,select_tiao}.png
                resource/fm/{select_kuang,select_kuang2,point,0,1,2,3,4,5,6,7,8,9,sub_bk,sub_item,hp_note_bk}.png)

#       name        folder                      files it reads from there
program usbwatch    usr/bin
program pwrshow     usr/bin
program tunova      usr/local/apps/tunova       "${player_tables[@]}" "${player_pictures[@]}"
program tunova_set  usr/local/apps/tunova_set   "${player_tables[@]}"
program vidset      usr/local/apps/vidset       themes/{backgroud,list_bottom,set_bar_focus}.png
program recorder    usr/local/apps/recorder     res/{background,zhuangshi,pdp,progress_background,play,pause,circle}.png
program updater     usr/local/apps/update       resource/{wallp,tanchu1,tanchu2,tanchu3,indicator_bar,11,bardot}.png
program flashput    usr/bin
program watcher     usr/local/apps/watcher
program calc        usr/local/apps/calc        calc.bmp font10x16.bmp
program watcher_countdown usr/local/apps/watcher
program fm_radio    usr/local/apps/fm           "${radio_pictures[@]}"
program fm_settings usr/local/apps/fm_settings
for name in $built; do fail "$name has no place in the table of programs"; done

# The document reader (outside the suite) runs from its bin/ folder and opens
# the library's code tables in ../share/.
for f in {big5_unicode,unicode_big5,gb18030_unicode,unicode_gb18030,cp949_unicode,cp932_unicode}_tbl.bin \
         {iso_8859_2_unicode,iso_8859_5_unicode,windows_1258_unicode}_tbl.bin gb18030_unicode_tbldword.bin; do
  check_file "usr/local/apps/reader/share/$f"
done

# The library's demo, beside its pictures.
check_binary usr/local/apps/tesli_demo/tesli_demo
for f in bg page cover0 cover1 cover2 cover3 cover4; do check_file "usr/local/apps/tesli_demo/res/$f.png"; done

# The library, found through its pkg-config file as the reader's build finds it.
check_binary usr/lib/libtesli.so
check_file usr/include/tesli.h
check_file usr/lib/pkgconfig/tesli.pc
# tesli.pc requires SDL's, which lies in the build's sysroot.
sysroot=$(sed -n 's/^VX31_SYSROOT:PATH=//p' "$build/CMakeCache.txt")
flags=$(PKG_CONFIG_SYSROOT_DIR=$dest PKG_CONFIG_LIBDIR=$dest/usr/lib/pkgconfig:$sysroot/usr/lib/mipsel-linux-gnu/pkgconfig \
        pkg-config --cflags --libs tesli) \
  || fail "pkg-config does not find tesli"
[[ " $flags " == *" -I$dest/usr/include "* ]] || fail "tesli.pc: headers not in /usr/include: $flags"
[[ " $flags " == *" -L$dest/usr/lib "* && " $flags " == *" -ltesli "* ]] || fail "tesli.pc: library not in /usr/lib: $flags"

# Every name that the installed headers mark for export is a defined dynamic
# symbol under its plain C name; no C++ name leaves the library.
if [ -f "$dest/usr/lib/libtesli.so" ]; then
  symbols=$("$nm" -D --defined-only "$dest/usr/lib/libtesli.so" | awk '$(NF-1) ~ /^[A-Z]$/ {print $NF}' | sort -u)
  exports=$(cat "$dest"/usr/include/tesli/*.h |
            awk '/^[[:space:]]*TESLI_EXPORT/ { sub(/[(\[].*/, ""); gsub(/\*/, " "); print $NF }' | sort -u)
  [ -n "$exports" ] || fail "no exports found in /usr/include/tesli/"
  missing=$(comm -23 <(echo "$exports") <(echo "$symbols"))
  [ -z "$missing" ] || fail "not exported under C linkage:" $missing
  mangled=$(grep '^_Z' <<<"$symbols" || true)
  [ -z "$mangled" ] || fail "C++ names exported:" $mangled
fi

# The board side stays out of the image: its variable, the folder of its
# devices' state and logs, the build's own board.
while IFS= read -r -d '' f; do
  fail "/${f#"$dest"/} holds the virtual board's side (its variable name or board paths)"
done < <(grep -rlaZF -e VX31_BOARD -e /board/ -e "$board_root" "$dest" || true)

[ "$failures" -eq 0 ] || exit 1
echo "device image laid out as the device has it"
