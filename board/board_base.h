// The board's ground floor: its root, the state files and logs of the
// emulated devices, and device paths in their one spelling. It depends on
// nothing else of the board; everything else of the board stands on it.
#pragma once

#include <string>

// The board root: $VX31_BOARD, or the board that the build lays out. Always
// an absolute path; a root of "/" (the host itself) is refused by ending the
// program with a message.
std::string board_root();

// <root>/board/<name>: state and logs of the emulated devices.
std::string board_state_path(const std::string &name);

// Key=value state files of the emulated devices.
std::string board_state_get(const std::string &file, const std::string &key,
                            const std::string &fallback = "");
long board_state_number(const std::string &file, const std::string &key, long fallback);
void board_state_set(const std::string &file, const std::string &key, const std::string &value);
// Appends one line to <root>/board/<file>.
void board_log(const std::string &file, const std::string &line);

// A device path in its one spelling: repeated slashes and "." segments
// dropped ("//dev//./mixer" is "/dev/mixer").
std::string board_normal_path(const std::string &device_path);

// An absolute device path with "." and ".." folded lexically, never above
// "/": "/mnt/../../etc/x" is "/etc/x". Whatever it names then lies under the
// board root (kc_path). A trailing "/" (or "/." and "/..") stays, so that a
// path that asks for a folder still does.
std::string board_fold_path(const std::string &path);
