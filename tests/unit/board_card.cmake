vx31_test(test_board_card SOURCES unit/test_board_card.cpp)
