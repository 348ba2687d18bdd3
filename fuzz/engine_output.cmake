# The engine's output as the reader thread takes it: lines, answers, exit
# notices and the end of the output.
vx31_fuzz(fuzz_engine_output SOURCES fuzz_engine_output.cpp LIBS tunova_core)
target_compile_definitions(fuzz_engine_output PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
