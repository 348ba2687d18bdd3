vx31_test(test_recorder SOURCES unit/test_recorder.cpp LIBS recorder_lib)
