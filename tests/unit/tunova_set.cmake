vx31_test(test_tunova_set SOURCES unit/test_tunova_set.cpp LIBS tunova_set_lib)
