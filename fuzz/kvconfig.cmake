vx31_fuzz(fuzz_kvconfig SOURCES fuzz_kvconfig.cpp)
