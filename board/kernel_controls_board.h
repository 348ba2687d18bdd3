// The board side of the kernel controls (kernel_controls.h): what it keeps
// beyond the calls themselves.
#pragma once

#include <cstddef>

// Emulated devices open in this process (a test sees that close forgets them).
size_t board_open_device_count();
