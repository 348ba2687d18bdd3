vx31_test(test_fm_store SOURCES unit/test_fm_store.cpp LIBS fm_radio_lib)
vx31_test(test_board_tuner SOURCES unit/test_board_tuner.cpp)
vx31_test(test_fm_radio SOURCES unit/test_fm_radio.cpp LIBS fm_radio_lib LABELS threaded)
vx31_test(test_fm_settings SOURCES unit/test_fm_settings.cpp LIBS fm_settings_lib)
