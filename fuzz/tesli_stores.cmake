# The library's bookmark and recent-book readers on arbitrary files.
vx31_fuzz(fuzz_tesli_stores SOURCES fuzz_tesli_stores.cpp LIBS tesli_static)
