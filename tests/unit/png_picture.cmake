vx31_test(test_png_picture SOURCES unit/test_png_picture.cpp)
