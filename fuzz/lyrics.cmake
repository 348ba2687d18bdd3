# lrcParse on arbitrary bytes as a lyrics file, in whatever set the detection
# finds, and the lookups over the list it builds.
vx31_fuzz(fuzz_lyrics SOURCES fuzz_lyrics.cpp LIBS tunova_core)
target_compile_definitions(fuzz_lyrics PRIVATE
  FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}" PLAYER_TABLE_DIR="${TESLI_PLAYER_TABLE_DIR}")
add_dependencies(fuzz_lyrics code_tables)
