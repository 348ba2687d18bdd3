# The checksum file layer and the launcher's settings read from files, on a
# board of the target's own under the build.
vx31_fuzz(fuzz_crc_files SOURCES fuzz_crc_files.cpp)
target_compile_definitions(fuzz_crc_files PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
