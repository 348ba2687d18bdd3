vx31_test(test_kvconfig SOURCES unit/test_kvconfig.cpp)
