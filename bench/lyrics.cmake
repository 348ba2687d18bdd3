# lrcParse of a 2000-line lyrics file in UTF-8 and in GB18030, against iconv
# decoding the same bytes, and one lookup walk against a binary search.
vx31_bench(bench_lyrics SOURCES bench_lyrics.cpp LIBS tunova_core)
target_compile_definitions(bench_lyrics PRIVATE
  BENCH_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}" PLAYER_TABLE_DIR="${TESLI_PLAYER_TABLE_DIR}")
add_dependencies(bench_lyrics code_tables)
