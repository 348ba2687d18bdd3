vx31_test(test_flashput SOURCES unit/test_flashput.cpp LIBS flashput_lib)
