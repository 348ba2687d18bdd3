# The board's home while it waits for keys, against a bare SDL program; by
# hand after a full host build: build/host/bench/bench_home (under the
# display of DISPLAY, e.g. xvfb-run -s "-screen 0 480x272x16", or the dummy
# video driver without one).
if(NOT TARGET vx31_home)
  return()
endif()
vx31_bench(bench_home SOURCES bench_home.cpp bench_support.cpp)
set(bench_home_dir "${CMAKE_CURRENT_BINARY_DIR}/home")
file(MAKE_DIRECTORY "${bench_home_dir}")
target_compile_definitions(bench_home PRIVATE BENCH_HOME_DIR="${bench_home_dir}"
  BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BENCH_BUILD_DIR="${CMAKE_BINARY_DIR}"
  BENCH_HOME_BIN="$<TARGET_FILE:vx31_home>")
add_dependencies(bench_home vx31_home)
