// The registry of emulated device nodes: a new device adds its row here.
#include "board.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern const BoardDevice board_null_device;
extern const BoardDevice board_mixer_device;
extern const BoardDevice board_framebuffer_device;
extern const BoardDevice board_capture_device;
extern const BoardDevice board_mtdblock_device;
extern const BoardDevice board_alt_switch_device;
extern const BoardDevice board_tuner_device;
extern const BoardDevice board_card_device;
extern const BoardDevice board_nand_device;

const BoardDevice *const board_devices[] = {
    &board_null_device,
    &board_mixer_device,
    &board_framebuffer_device,
    &board_capture_device,
    &board_mtdblock_device,
    &board_alt_switch_device,
    &board_tuner_device,
    &board_card_device,
    &board_nand_device,
    nullptr,
};

std::string board_normal_path(const std::string &device_path)
{
    std::string out;
    size_t i = 0;
    while (i < device_path.size()) {
        size_t end = device_path.find('/', i);
        if (end == std::string::npos)
            end = device_path.size();
        std::string part = device_path.substr(i, end - i);
        if (!part.empty() && part != ".")
            out += "/" + part;
        i = end + 1;
    }
    if (out.empty())
        return device_path.empty() || device_path[0] != '/' ? device_path : "/";
    return device_path[0] == '/' ? out : out.substr(1);
}

// "%u" matches one or more decimal digits; everything else matches itself.
bool board_path_matches(const char *pattern, const char *path, unsigned *unit)
{
    for (; *pattern; ++pattern, ++path) {
        if (pattern[0] == '%' && pattern[1] == 'u') {
            if (*path < '0' || *path > '9')
                return false;
            uint64_t n = 0;
            for (; *path >= '0' && *path <= '9'; ++path) {
                n = n * 10 + unsigned(*path - '0');
                if (n > 0xFFFFFFFFu)
                    return false;
            }
            *unit = unsigned(n);
            return board_path_matches(pattern + 2, path, unit);
        }
        if (*pattern != *path)
            return false;
    }
    return *path == '\0';
}

const BoardDevice *board_find_device(const std::string &device_path, unsigned *unit)
{
    std::string path = board_normal_path(device_path);
    for (const BoardDevice *const *d = board_devices; *d; ++d) {
        unsigned n = 0;
        if (board_path_matches((*d)->pattern, path.c_str(), &n)) {
            if (unit)
                *unit = n;
            return *d;
        }
    }
    return nullptr;
}

int board_unknown_request(const BoardFile &f, unsigned long request)
{
    char line[48];
    snprintf(line, sizeof line, "UNKNOWN 0x%lx", request);
    if (f.device)
        board_log(std::string(f.device->name) + ".log", line);
    errno = ENOTTY;
    return -1;
}

// The smallest complete device: reads find the end at once, writes swallow
// everything, and it knows no request.
namespace {
ssize_t null_read(BoardFile &, void *, size_t) { return 0; }
ssize_t null_write(BoardFile &, const void *, size_t len) { return ssize_t(len); }
int null_ioctl(BoardFile &f, unsigned long request, void *) { return board_unknown_request(f, request); }
}  // namespace

extern const BoardDevice board_null_device;
const BoardDevice board_null_device = {
    "null", "/dev/null", nullptr, nullptr, null_read, null_write, nullptr, null_ioctl, nullptr, nullptr,
};
