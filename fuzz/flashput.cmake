vx31_fuzz(fuzz_flashput SOURCES fuzz_flashput.cpp LIBS flashput_lib)
