vx31_test(test_board_capture SOURCES unit/test_board_capture.cpp)
