vx31_test(test_board_layout SOURCES unit/test_board_layout.cpp)
target_compile_definitions(test_board_layout PRIVATE VX31_MAKE_BOARD="${PROJECT_SOURCE_DIR}/board/make-board")
