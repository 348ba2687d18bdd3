vx31_test(test_board_nand SOURCES unit/test_board_nand.cpp)
