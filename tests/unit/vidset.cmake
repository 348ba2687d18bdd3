vx31_test(test_vidset SOURCES unit/test_vidset.cpp LIBS vidset_lib)
