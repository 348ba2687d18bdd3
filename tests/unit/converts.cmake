# One test source, built against each form of the text converters.
vx31_test(test_converts SOURCES unit/test_converts.cpp LIBS tesli)
target_compile_definitions(test_converts PRIVATE TESLI_READER_DIR="${TESLI_READER_DIR}")
vx31_test(test_converts_player SOURCES unit/test_converts.cpp LIBS tesli_player)
add_dependencies(test_converts code_tables)
add_dependencies(test_converts_player code_tables)
