# DetectCharSet of each form on arbitrary file contents; the player form's
# target also drives Scanner.
vx31_fuzz(fuzz_detect SOURCES fuzz_detect.cpp LIBS tesli)
target_compile_definitions(fuzz_detect PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")

vx31_fuzz(fuzz_detect_player SOURCES fuzz_detect.cpp LIBS tesli_player)
get_filename_component(player_table_parent "${TESLI_PLAYER_TABLE_DIR}" DIRECTORY)
target_compile_definitions(fuzz_detect_player PRIVATE
  FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}" PLAYER_TABLE_PARENT="${player_table_parent}")
add_dependencies(fuzz_detect_player code_tables)
