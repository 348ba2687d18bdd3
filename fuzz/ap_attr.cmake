# The player attributes file as both music programs read it.
vx31_fuzz(fuzz_ap_attr SOURCES fuzz_ap_attr.cpp LIBS tunova_core)
target_compile_definitions(fuzz_ap_attr PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
