// The kernel file /proc/jz/alt: what is written reaches the file as on any
// kernel file, and each write is logged to <root>/board/alt.log with its text
// up to the first zero byte ("WRITE 1").
#include "board_device.h"

#include <cstring>
#include <unistd.h>

namespace {

ssize_t alt_write(BoardFile &f, const void *buf, size_t len)
{
    const char *text = static_cast<const char *>(buf);
    board_log("alt.log", "WRITE " + std::string(text, strnlen(text, len)));
    return write(f.fd, buf, len);
}

int alt_ioctl(BoardFile &f, unsigned long request, void *) { return board_unknown_request(f, request); }

}  // namespace

extern const BoardDevice board_alt_switch_device;
const BoardDevice board_alt_switch_device = {
    "alt", "/proc/jz/alt", nullptr, nullptr, nullptr, alt_write, nullptr, alt_ioctl, nullptr, nullptr,
};
