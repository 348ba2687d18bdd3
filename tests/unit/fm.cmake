vx31_test(test_fm_store SOURCES unit/test_fm_store.cpp LIBS fm_radio_lib)
vx31_test(test_board_tuner SOURCES unit/test_board_tuner.cpp)
