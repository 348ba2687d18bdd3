# Every string converter of each form on arbitrary zero-ended bytes.
vx31_fuzz(fuzz_converts SOURCES fuzz_converts.cpp LIBS tesli)
target_compile_definitions(fuzz_converts PRIVATE TESLI_READER_DIR="${TESLI_READER_DIR}")
add_dependencies(fuzz_converts code_tables)

# common, which the player form links, reaches the kernel controls: board after it.
vx31_fuzz(fuzz_converts_player SOURCES fuzz_converts.cpp LIBS tesli_player kernel_controls_board)
get_filename_component(player_table_parent "${TESLI_PLAYER_TABLE_DIR}" DIRECTORY)
target_compile_definitions(fuzz_converts_player PRIVATE PLAYER_TABLE_PARENT="${player_table_parent}")
add_dependencies(fuzz_converts_player code_tables)
