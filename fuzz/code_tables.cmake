# The library's code-table loader and index on arbitrary table files, in a
# folder of the target's own under the build.
vx31_fuzz(fuzz_code_tables SOURCES fuzz_code_tables.cpp LIBS tesli)
target_compile_definitions(fuzz_code_tables PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
