# The playlist's filter and order over odd names, and the lyrics path.
vx31_fuzz(fuzz_playlist SOURCES fuzz_playlist.cpp LIBS tunova_core)
