# The text converters against glibc's iconv.
vx31_bench(bench_converts SOURCES bench_converts.cpp LIBS tesli)
target_compile_definitions(bench_converts PRIVATE TESLI_READER_DIR="${TESLI_READER_DIR}")
add_dependencies(bench_converts code_tables)
