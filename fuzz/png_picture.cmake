# The picture decoder on arbitrary bytes as a picture file, in both forms.
vx31_fuzz(fuzz_png_picture SOURCES fuzz_png_picture.cpp)
