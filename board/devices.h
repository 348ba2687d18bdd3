// The registry of emulated devices: the rows of the driver table, and the
// row that a device path names.
#pragma once

#include "board_device.h"

#include <string>

// The rows of the registry, ending with a row whose pattern is null.
extern const BoardDevice *const board_devices[];

// Whether a normalised device path matches a row's pattern; *unit is what
// "%u" matched.
bool board_path_matches(const char *pattern, const char *path, unsigned *unit);

// The row whose pattern matches a device path (in any spelling), with the
// unit it matched; null when the path names no emulated device.
const BoardDevice *board_find_device(const std::string &device_path, unsigned *unit = nullptr);
