vx31_test(test_crc SOURCES unit/test_crc.cpp)
