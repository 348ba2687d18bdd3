vx31_test(test_display_power SOURCES unit/test_display_power.cpp)
