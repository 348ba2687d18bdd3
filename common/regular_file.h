// Reading the files that come from outside the program (the launcher's
// settings and checksum, own settings, lyrics, code tables, pictures, kernel
// files). Whatever is planted at such a path, the read ends: the file is
// opened without blocking (a FIFO or a device would hold open() or read()
// forever), must be a regular file (a directory, FIFO or device, also behind a
// link, counts as no file), and is read up to a bound. Kernel files are
// regular files too, on the device as on the board.
#pragma once

#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>

// The bound of a whole-file read unless the caller names another.
constexpr size_t OUTSIDE_FILE_LIMIT = size_t(1) << 20;

// Opens the device path `path` through kc_open with `flags` (O_RDONLY or
// O_RDWR; O_NONBLOCK and O_CLOEXEC are added). The descriptor of a regular
// file, to be closed with kc_close, or -1.
int open_regular_file(const char *path, int flags = O_RDONLY);
// The same as a stream: "rb" opens for reading, "rb+" for reading and
// writing. Null when the path holds no regular file.
FILE *fopen_regular_file(const char *path, const char *mode = "rb");

// Reads up to `size` bytes, as many as there are: the count, or -1 after a
// read error.
ssize_t read_up_to(int fd, void *buf, size_t size);
// Writes all `size` bytes through kc_write, again after EINTR and after a
// short write. False when a write fails or writes nothing; *written, when
// given, grows by the bytes that did reach the file, also on failure.
bool write_all(int fd, const void *buf, size_t size, size_t *written = nullptr);

enum {
    READ_FILE_NONE = -1,       // missing, not a regular file, or unreadable
    READ_FILE_TOO_LONG = -2,   // more than the bound
    READ_FILE_NO_MEMORY = -3,
};

// Reads the whole regular file at `path`, at most `limit` bytes, into a new
// block of its size plus one zero byte, stored in *data (free it with free).
// The size, or one of READ_FILE_* (then *data is null). With `keep_start`, a
// longer file gives its first `limit` bytes instead of READ_FILE_TOO_LONG.
long read_regular_file(const char *path, char **data, size_t limit = OUTSIDE_FILE_LIMIT, bool keep_start = false);
// The same from an open descriptor, from its current offset.
long read_regular_fd(int fd, char **data, size_t limit = OUTSIDE_FILE_LIMIT, bool keep_start = false);
