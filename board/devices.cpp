// The registry of emulated device nodes: a new device adds its row here
// (its hooks in a file of its own, as null_device.cpp).
#include "devices.h"

#include <cstdint>

extern const BoardDevice board_null_device;
extern const BoardDevice board_mixer_device;
extern const BoardDevice board_framebuffer_device;
extern const BoardDevice board_capture_device;
extern const BoardDevice board_mtdblock_device;
extern const BoardDevice board_alt_switch_device;
extern const BoardDevice board_tuner_device;
extern const BoardDevice board_card_device;
extern const BoardDevice board_nand_device;

// board_find_device tries the rows in this order and takes the first match. The null pointer ends
// its loop, so it must stay last.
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

// "%u" matches one or more decimal digits; everything else matches itself.
bool board_path_matches(const char *pattern, const char *path, unsigned *unit)
{
    // A path shorter than the pattern fails here too, since its closing NUL differs from the
    // pattern's character, so path never steps past its end.
    for (; *pattern; ++pattern, ++path) {
        if (pattern[0] == '%' && pattern[1] == 'u') {
            if (*path < '0' || *path > '9')
                return false;
            uint64_t n = 0;
            for (; *path >= '0' && *path <= '9'; ++path) {
                n = n * 10 + unsigned(*path - '0');
                // Checked after each digit, so n cannot overflow its 64 bits: 4294967295 passes,
                // 4294967296 is refused.
                if (n > 0xFFFFFFFFu)
                    return false;
            }
            *unit = unsigned(n);
            // The digits are used up, so the rest of the pattern is matched from the first
            // non-digit. *unit stays written even if that rest fails.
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
        // A fresh n for each row keeps a half-matched row's number away from the caller's *unit.
        unsigned n = 0;
        if (board_path_matches((*d)->pattern, path.c_str(), &n)) {
            if (unit)
                *unit = n;
            return *d;
        }
    }
    return nullptr;
}
