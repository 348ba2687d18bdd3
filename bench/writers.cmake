# The updater's card copy against dd, flashput against a plain page copy; the
# bench board (a 320 MiB sparse card, a 16 MiB partition, the images) lies in
# the bench build folder: build/host/bench/bench_writers.
vx31_bench(bench_writers SOURCES bench_writers.cpp LIBS updater_lib flashput_lib)
set(bench_writers_dir "${CMAKE_CURRENT_BINARY_DIR}/writers")
file(MAKE_DIRECTORY "${bench_writers_dir}")
target_compile_definitions(bench_writers PRIVATE BENCH_WRITERS_DIR="${bench_writers_dir}")
