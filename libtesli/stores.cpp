#include "stores.h"

#include "crc.h"
#include "guard.h"
#include "kernel_controls.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tesli {

namespace {

// Bytes read from the start of the file, at most `size`; -1 when it cannot
// be opened.
long read_start(const char *path, void *record, size_t size)
{
    FILE *f = kc_fopen(path, "rb");
    if (!f)
        return -1;
    const size_t got = std::fread(record, 1, size, f);
    std::fclose(f);
    return long(got);
}

}  // namespace

Stored read_record(const char *path, void *record, size_t size, long *got)
{
    std::memset(record, 0, size);
    long n = 0;
    const Stored stored = guarded(Stored::missing, [&] {
        if (kc_access(path, F_OK) != 0)
            return Stored::missing;
        if (!check_file_crc(path))
            return Stored::damaged;
        n = read_start(path, record, size);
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

bool bookmark_space_low(unsigned long blocks_available)
{
    return unsigned(blocks_available * 4 / 1024) < 2;
}

}  // namespace tesli
