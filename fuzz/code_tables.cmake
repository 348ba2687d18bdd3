# The library's code-table loader and index on arbitrary table files, in a
# folder of the target's own under the build.
vx31_fuzz(fuzz_code_tables SOURCES fuzz_code_tables.cpp LIBS tesli)
target_compile_definitions(fuzz_code_tables PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")

# The player's reduced form, as the music settings program reads its tables
# from "./table/"; common, which it links, reaches the kernel controls: board
# after it.
vx31_fuzz(fuzz_code_tables_player SOURCES fuzz_code_tables.cpp LIBS tesli_player kernel_controls_board)
target_compile_definitions(fuzz_code_tables_player PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
