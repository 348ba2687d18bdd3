# The radio programs: CPU of every key loop while idle, the automatic search's
# own cost per channel. It lays out a board from the whole build, so it runs
# by hand after a full build: build/host/bench/bench_fm.
vx31_bench(bench_fm SOURCES bench_fm.cpp bench_support.cpp LIBS fm_radio_lib fm_settings_lib)
set(bench_fm_dir "${CMAKE_CURRENT_BINARY_DIR}/fm")
file(MAKE_DIRECTORY "${bench_fm_dir}")
target_compile_definitions(bench_fm PRIVATE BENCH_FM_DIR="${bench_fm_dir}"
  BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BENCH_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_fm fm_radio fm_settings artwork)
