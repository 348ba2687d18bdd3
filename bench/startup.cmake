# Start-up and idle of every program against a bare SDL program. It lays out
# a board from a whole build, so it runs by hand after a full build:
# build/host/bench/bench_startup [--build BUILD_DIR] [--before BUILD_DIR]
# [--seconds N] [--starts N] [--x11] [PROGRAM...].
vx31_bench(bench_startup SOURCES bench_startup.cpp bench_support.cpp)
set(bench_startup_dir "${CMAKE_CURRENT_BINARY_DIR}/startup")
file(MAKE_DIRECTORY "${bench_startup_dir}")
target_compile_definitions(bench_startup PRIVATE BENCH_STARTUP_DIR="${bench_startup_dir}"
  BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BENCH_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_library(first_flip_shim SHARED first_flip_shim.c)
target_link_libraries(first_flip_shim PRIVATE PkgConfig::SDL ${CMAKE_DL_LIBS})
target_compile_definitions(bench_startup PRIVATE BENCH_FIRST_FLIP_SHIM="$<TARGET_FILE:first_flip_shim>")
add_dependencies(bench_startup first_flip_shim)
