vx31_test(test_tunova SOURCES unit/test_tunova.cpp LIBS tunova_lib LABELS threaded)
