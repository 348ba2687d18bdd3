vx31_test(test_artwork SOURCES unit/test_artwork.cpp)
