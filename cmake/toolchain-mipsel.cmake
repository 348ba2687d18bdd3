# The device build: Debian's cross compiler for 32-bit little-endian MIPS, the
# target's libraries from the sysroot that tools/make-sysroot.sh extracts, and
# qemu-mipsel to run the test binaries on the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
# A vendor's toolchain replaces Debian's with two settings: its target
# triplet (its compilers, TRIPLET-gcc and TRIPLET-g++, on PATH) and its
# sysroot, e.g. -DVX31_TARGET_TRIPLET=mipsel-linux-uclibc
# -DVX31_SYSROOT=/opt/vendor/sysroot.
set(VX31_TARGET_TRIPLET mipsel-linux-gnu CACHE STRING "Target triplet of the device's toolchain")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VX31_TARGET_TRIPLET)

set(CMAKE_C_COMPILER ${VX31_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VX31_TARGET_TRIPLET}-g++)

set(vx31_default_sysroot "${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-mipsel")
get_filename_component(vx31_default_sysroot "${vx31_default_sysroot}" ABSOLUTE)
if(NOT VX31_SYSROOT)
  set(VX31_SYSROOT "${vx31_default_sysroot}")
endif()
get_filename_component(VX31_SYSROOT "${VX31_SYSROOT}" ABSOLUTE)
set(VX31_SYSROOT "${VX31_SYSROOT}" CACHE PATH "Sysroot of the device build (tools/make-sysroot.sh)")
# The compiler checks see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VX31_SYSROOT)
if(VX31_SYSROOT STREQUAL vx31_default_sysroot AND NOT EXISTS "${VX31_SYSROOT}/.complete")
  message(STATUS "Making the device sysroot at ${VX31_SYSROOT}")
  execute_process(COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../tools/make-sysroot.sh" "${VX31_SYSROOT}"
                  RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "No sysroot at ${VX31_SYSROOT}: tools/make-sysroot.sh failed")
  endif()
elseif(NOT IS_DIRECTORY "${VX31_SYSROOT}")
  message(FATAL_ERROR "VX31_SYSROOT ${VX31_SYSROOT} is not a folder")
endif()

# The compiler keeps its own C library and headers; the sysroot only adds the
# target's other libraries. It is searched for libraries, headers and
# packages, never for programs, which run on the host.
set(CMAKE_FIND_ROOT_PATH "${VX31_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${VX31_TARGET_TRIPLET})

# Debian's sysroot keeps the target's libraries in a multiarch folder; a
# vendor's has them in usr/lib.
set(vx31_target_libs "${VX31_SYSROOT}/usr/lib/${VX31_TARGET_TRIPLET}")
if(NOT IS_DIRECTORY "${vx31_target_libs}")
  set(vx31_target_libs "${VX31_SYSROOT}/usr/lib")
endif()
# Where the linker finds the libraries that the target's libraries need.
set(vx31_target_rpath_link
  "-Wl,-rpath-link,${vx31_target_libs}:${vx31_target_libs}/pulseaudio:${VX31_SYSROOT}/lib/${VX31_TARGET_TRIPLET}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${vx31_target_rpath_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${vx31_target_rpath_link}")

# pkg-config answers for the target: its .pc files, paths inside the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VX31_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${vx31_target_libs}/pkgconfig:${VX31_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# off_t is 32 bits there by default; the suite's files and the card's offsets
# need 64.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")

# binfmt is not set up for MIPS on the host: tests are started through qemu.
# The target's shared libraries, the loader and glibc's gconv modules are
# found in the sysroot.
find_program(VX31_QEMU qemu-mipsel REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VX31_QEMU};-L;${VX31_SYSROOT}")

# The two builds of this toolchain, mipsel and mipsel-board, compile the
# suite's libraries and programs with the same commands (they differ in what
# the programs link): ccache, where it is installed, compiles each once for
# both. Its cache lies in the tree's build/ccache; the build folder is left
# out of the key, which only the debug information's folder name differed by.
find_program(VX31_CCACHE ccache)
if(VX31_CCACHE)
  get_filename_component(vx31_ccache_dir "${CMAKE_CURRENT_LIST_DIR}/../build/ccache" ABSOLUTE)
  set(vx31_launcher env "CCACHE_DIR=${vx31_ccache_dir}" CCACHE_NOHASHDIR=1 "${VX31_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${vx31_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vx31_launcher})
endif()
