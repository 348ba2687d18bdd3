vx31_test(test_settings SOURCES unit/test_settings.cpp)
