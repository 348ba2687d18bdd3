vx31_test(test_battery_volume SOURCES unit/test_battery_volume.cpp)
