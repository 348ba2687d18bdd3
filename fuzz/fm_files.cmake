vx31_fuzz(fuzz_fm_files SOURCES fuzz_fm_files.cpp LIBS fm_radio_lib)
