# The music player: exec to its first frame, one redraw, CPU while idle. It
# lays out a board from the whole build, so it runs by hand after a full
# build: build/host/bench/bench_tunova.
vx31_bench(bench_tunova SOURCES bench_tunova.cpp bench_support.cpp LIBS tunova_lib)
set(bench_tunova_dir "${CMAKE_CURRENT_BINARY_DIR}/tunova")
file(MAKE_DIRECTORY "${bench_tunova_dir}")
target_compile_definitions(bench_tunova PRIVATE BENCH_TUNOVA_DIR="${bench_tunova_dir}"
  BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BENCH_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_tunova tunova tunova_set artwork code_tables)
