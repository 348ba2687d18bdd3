// The virtual board: the host side of the kernel controls.
//
// The board root is a directory shaped like the device's file system. Emulated
// devices keep their state in plain files under <root>/board/, so that a person
// or a test can read and set them.
#pragma once

#include <string>

// The board root: $VX31_BOARD, or the board that the build lays out.
std::string board_root();

// <root>/board/<name>: state and logs of the emulated devices.
std::string board_state_path(const std::string &name);

// Key=value state files of the emulated devices.
std::string board_state_get(const std::string &file, const std::string &key,
                            const std::string &fallback = "");
void board_state_set(const std::string &file, const std::string &key, const std::string &value);
// Appends one line to <root>/board/<file>.
void board_log(const std::string &file, const std::string &line);

// An emulated device node: the requests a program may send it.
struct BoardDevice {
    const char *path;  // device path, e.g. "/dev/mixer"
    int (*ioctl)(unsigned long request, void *arg);  // -1 with errno set on failure
};

// The registry of emulated devices; null when the path names none.
const BoardDevice *board_find_device(const std::string &device_path);
