vx31_fuzz(fuzz_settings SOURCES fuzz_settings.cpp)
