// The virtual board: the host side of the kernel controls.
//
// The board root is a directory shaped like the device's file system. Emulated
// devices keep their state in plain files under <root>/board/, so that a person
// or a test can read and set them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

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

// One open file of an emulated device, handed to every hook of its row.
struct BoardDevice;
struct BoardFile {
    const BoardDevice *device = nullptr;  // its row of the driver table
    int fd = -1;                  // the program's descriptor: the node's own file, opened with `flags`
    std::string path;             // device path, normalised ("/dev/mtd2")
    std::string node;             // the node's file on the host (<root>/dev/mtd2)
    unsigned unit = 0;            // the number that the row's "%u" matched
    int flags = 0;                // open flags
    std::shared_ptr<void> state;  // the device's own per-open state
};

// An emulated device: one row of the driver table. An empty hook is the plain
// call on the node's file, so a device that behaves like storage needs few
// hooks. Hooks fail as the calls they stand for: -1 (or MAP_FAILED) with errno.
struct BoardDevice {
    const char *name;     // names its state file <root>/board/<name> and log <name>.log
    const char *pattern;  // device path; "%u" matches a decimal unit ("/dev/mtd%u")
    int (*open)(BoardFile &f);  // after the node's file is open; a failure closes it again
    void (*close)(BoardFile &f);  // before the node's file is closed
    ssize_t (*read)(BoardFile &f, void *buf, size_t len);
    ssize_t (*write)(BoardFile &f, const void *buf, size_t len);
    off_t (*lseek)(BoardFile &f, off_t offset, int whence);
    int (*ioctl)(BoardFile &f, unsigned long request, void *arg);  // without a hook: ENOTTY
    void *(*mmap)(BoardFile &f, void *addr, size_t len, int prot, int flags, off_t offset);
    int (*fsync)(BoardFile &f);
};

// The rows of the registry, ending with a row whose pattern is null.
extern const BoardDevice *const board_devices[];

// Whether a normalised device path matches a row's pattern; *unit is what
// "%u" matched.
bool board_path_matches(const char *pattern, const char *path, unsigned *unit);

// The row whose pattern matches a device path (in any spelling), with the
// unit it matched; null when the path names no emulated device.
const BoardDevice *board_find_device(const std::string &device_path, unsigned *unit = nullptr);

// Emulated devices open in this process (a test sees that close forgets them).
size_t board_open_device_count();

// Appends "<request line>" to the device's log and returns -1 with errno
// ENOTTY: the answer to a request that the device does not know.
int board_unknown_request(const BoardFile &f, unsigned long request);

// Erases the board's NAND partition /dev/mtd<unit> whole, as the device's
// flash_erase does: every good block reads 0xFF again (data and OOB) and takes
// a program on each page; bad blocks are skipped and keep their mark. 0, or -1
// with errno when the partition cannot be opened or a request fails (what was
// erased before stays erased); *result counts the blocks either way.
struct NandEraseResult {
    unsigned erased = 0, skipped = 0;
};
int board_nand_erase(unsigned unit, NandEraseResult *result);
