// kc_path of the device side, apart from the calls: it is the one part of the
// side that needs the C++ runtime.
#include "kernel_controls.h"

std::string kc_path(const char *device_path) { return device_path; }
