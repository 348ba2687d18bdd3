#include "stores.h"

#include "crc.h"
#include "guard.h"
#include "kernel_controls.h"
#include "regular_file.h"

#include <cstring>

namespace tesli {

namespace {

// Whether a regular file stands at the path: a folder, FIFO or device
// planted there counts as no file.
bool regular(const char *path)
{
    const int fd = open_regular_file(path);
    if (fd < 0)
        return false;
    kc_close(fd);
    return true;
}

// Bytes read from the start of the file, at most `size`; -1 when it cannot
// be read.
long read_start(const char *path, void *record, size_t size)
{
    const int fd = open_regular_file(path);
    if (fd < 0)
        return -1;
    const ssize_t got = read_up_to(fd, record, size);
    kc_close(fd);
    return long(got);
}

}  // namespace

Stored read_record(const char *path, void *record, size_t size, long *got)
{
    std::memset(record, 0, size);
    long n = 0;
    const Stored stored = guarded(Stored::missing, [&] {
        if (!regular(path))
            return Stored::missing;
        if (!check_file_crc(path))
            return Stored::damaged;
        n = read_start(path, record, size);
        if (n < 0)
            return Stored::missing;
        return n == long(size) ? Stored::valid : Stored::short_record;
    });
    if (stored != Stored::valid)
        std::memset(record, 0, size);
    if (got)
        *got = n < 0 ? 0 : n;
    return stored;
}

bool save_record(const char *path, const void *record, size_t size)
{
    return guarded(false, [&] { return save_sealed_file(path, record, size) == 0; });
}

void remove_record(const char *path)
{
    guarded([&] { kc_unlink(path); });
}

bool file_exists(const char *path)
{
    return guarded(true, [&] { return regular(path); });
}

bool bookmark_space_low(unsigned long blocks_available)
{
    return unsigned(blocks_available * 4 / 1024) < 2;
}

}  // namespace tesli
