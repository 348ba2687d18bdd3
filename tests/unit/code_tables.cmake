vx31_test(test_code_tables SOURCES unit/test_code_tables.cpp LIBS tesli_tables)
target_compile_definitions(test_code_tables PRIVATE
  TESLI_READER_DIR="${TESLI_READER_DIR}" TESLI_PLAYER_TABLE_DIR="${TESLI_PLAYER_TABLE_DIR}")
add_dependencies(test_code_tables code_tables)
