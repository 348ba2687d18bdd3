# The board side comes again after common, which calls into it.
vx31_fuzz(fuzz_kvconfig SOURCES fuzz_kvconfig.cpp LIBS kernel_controls_board)
