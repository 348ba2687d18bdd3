# The voice recorder capturing 60 s at the real rate, its CPU use beside the
# music player's while it waits for keys. It lays out a board from the whole
# build, so it runs by hand after a full build: build/host/bench/bench_recorder.
vx31_bench(bench_recorder SOURCES bench_recorder.cpp bench_support.cpp LIBS recorder_lib tunova_lib)
set(bench_recorder_dir "${CMAKE_CURRENT_BINARY_DIR}/recorder")
file(MAKE_DIRECTORY "${bench_recorder_dir}")
target_compile_definitions(bench_recorder PRIVATE BENCH_RECORDER_DIR="${bench_recorder_dir}"
  BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BENCH_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_recorder recorder tunova artwork code_tables)
