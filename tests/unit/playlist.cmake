vx31_test(test_playlist SOURCES unit/test_playlist.cpp LIBS tunova_core)
