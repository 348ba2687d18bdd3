# The music player: exec to its first frame, one redraw, CPU while idle. It
# lays out a board from the whole build, so it runs by hand after a full
# build: build/host/bench/bench_tunova.
vx31_bench(bench_tunova SOURCES bench_tunova.cpp bench_support.cpp LIBS tunova_lib)
set(bench_tunova_dir "${CMAKE_CURRENT_BINARY_DIR}/tunova")
file(MAKE_DIRECTORY "${bench_tunova_dir}")
target_compile_definitions(bench_tunova PRIVATE BENCH_TUNOVA_DIR="${bench_tunova_dir}"
  BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BENCH_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_tunova tunova tunova_set artwork code_tables)
# The music settings program's key-to-frame, the peer of the player's; run by
# bench_tunova.
add_executable(bench_tunova_set_keys bench_tunova_set_keys.cpp)
target_link_libraries(bench_tunova_set_keys PRIVATE tunova_set_lib common)
vx31_board_side(bench_tunova_set_keys)
add_dependencies(bench_tunova bench_tunova_set_keys)
target_compile_definitions(bench_tunova PRIVATE
  BENCH_TUNOVA_SET_KEYS="$<TARGET_FILE:bench_tunova_set_keys>")
