// The library's checksum functions: the device services' checksum core under
// the C names the reader calls.
//
// The public declarations (tesli/crc.h) cannot share a translation unit with
// the services' C++ ones of the same names, so the C definitions live in a
// namespace of their own here; C linkage ignores the namespace.
#include "crc.h"

#include "guard.h"
#include "tesli/export.h"

namespace tesli_c {
extern "C" {

TESLI_EXPORT int crc_init(void) { return ::crc_init(); }

TESLI_EXPORT void crc_deinit(void) { ::crc_deinit(); }

TESLI_EXPORT uint32_t calc_crc32(uint32_t start_crc, const unsigned char *addr, int size)
{
    // No bytes: the checksum so far stands, as the core answers for size 0.
    return ::calc_crc32(start_crc, addr, addr ? size : 0);
}

TESLI_EXPORT int check_file_crc(const char *filename)
{
    if (!filename)
        return 0;
    return tesli::guarded(0, [&] { return ::check_file_crc(filename); });
}

}  // extern "C"
}  // namespace tesli_c
