vx31_test(test_calc SOURCES unit/test_calc.cpp LIBS calc_lib)
