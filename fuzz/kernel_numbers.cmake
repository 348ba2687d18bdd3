# The kernel-file number readers (TV-out, headphones, battery) on arbitrary
# file contents, on a board of the target's own under the build.
vx31_fuzz(fuzz_kernel_numbers SOURCES fuzz_kernel_numbers.cpp)
target_compile_definitions(fuzz_kernel_numbers PRIVATE FUZZ_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
