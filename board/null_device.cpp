// /dev/null, the smallest complete device and the model of a row: reads find
// the end at once, writes swallow everything, and it knows no request. A new
// device starts from a copy of this file (board/README.md).
#include "board_device.h"

namespace {
ssize_t null_read(BoardFile &, void *, size_t) { return 0; }
ssize_t null_write(BoardFile &, const void *, size_t len) { return ssize_t(len); }
int null_ioctl(BoardFile &f, unsigned long request, void *) { return board_unknown_request(f, request); }
}  // namespace

extern const BoardDevice board_null_device;
const BoardDevice board_null_device = {
    "null", "/dev/null", nullptr, nullptr, null_read, null_write, nullptr, null_ioctl, nullptr, nullptr,
};
