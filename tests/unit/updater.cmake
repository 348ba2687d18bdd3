vx31_test(test_updater SOURCES unit/test_updater.cpp LIBS updater_lib)
