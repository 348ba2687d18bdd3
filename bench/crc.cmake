find_package(ZLIB REQUIRED)
vx31_bench(bench_crc SOURCES bench_crc.cpp LIBS ZLIB::ZLIB)
# The 64 MiB test file lies in the bench build folder, never under /tmp.
target_compile_definitions(bench_crc PRIVATE BENCH_CRC_DIR="${CMAKE_CURRENT_BINARY_DIR}")
