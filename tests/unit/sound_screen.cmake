vx31_test(test_sound_screen SOURCES unit/test_sound_screen.cpp)
