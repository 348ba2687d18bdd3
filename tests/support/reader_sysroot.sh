# Sourced by the tests that build a C program against an installed libtesli
# as the document reader's build would: reader_sysroot ROOT SDL_ROOT ARCH
# makes ROOT, which holds the installed library, a sysroot for pkg-config by
# linking SDL's headers, pkg-config file and library from SDL_ROOT (the
# host's "/", or the device build's sysroot; ARCH its multiarch folder).
reader_sysroot() {
  local root=$1 sdl_root=$2 arch=$3
  mkdir -p "$root/usr/include" "$root/usr/lib/$arch/pkgconfig"
  ln -sfn "$sdl_root/usr/include/SDL" "$root/usr/include/SDL"
  ln -sf "$sdl_root/usr/lib/$arch/pkgconfig/sdl.pc" "$root/usr/lib/$arch/pkgconfig/sdl.pc"
  ln -sf "$(realpath "$sdl_root/usr/lib/$arch/libSDL.so")" "$root/usr/lib/$arch/libSDL.so"
  export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$root/usr/lib/pkgconfig:$root/usr/lib/$arch/pkgconfig
}
