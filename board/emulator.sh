# Sourced by the board's scripts that run a binary of a build: a build for
# the device's instruction set (mipsel-board) runs under the emulator, with
# the target's libraries from the build's sysroot.
#   build_emulator BUILD_DIR   sets the array `emulator` (empty for the host)
build_emulator() {
  local sysroot
  emulator=()
  sysroot=$(sed -n 's/^VX31_SYSROOT:PATH=//p' "$1/CMakeCache.txt" 2> /dev/null || true)
  [ -z "$sysroot" ] || emulator=(qemu-mipsel -L "$sysroot")
}
