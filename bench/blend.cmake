# The screen kits' picture blends and cache conversion against SDL's blits
# and a memcpy of the same bytes.
vx31_bench(bench_blend SOURCES bench_blend.cpp bench_support.cpp)
target_compile_definitions(bench_blend PRIVATE BENCH_ARTWORK_DIR="${VX31_ARTWORK_DIR}"
  BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BENCH_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_blend artwork)
