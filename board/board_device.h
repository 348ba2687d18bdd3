// The contract of an emulated device: the open file its hooks receive, its
// row of the driver table, and the answer to a request it does not know.
// Device rows stand on this and on the board's base; the registry
// (devices.h) lists them.
#pragma once

#include "board_base.h"

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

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

// Appends "<request line>" to the device's log and returns -1 with errno
// ENOTTY: the answer to a request that the device does not know.
int board_unknown_request(const BoardFile &f, unsigned long request);
