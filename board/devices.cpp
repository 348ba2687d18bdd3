// Registry of the emulated device nodes. A new device adds one row.
#include "board.h"

int board_mixer_ioctl(unsigned long request, void *arg);

namespace {
const BoardDevice devices[] = {
    {"/dev/mixer", board_mixer_ioctl},
};
}

const BoardDevice *board_find_device(const std::string &device_path)
{
    for (const BoardDevice &d : devices)
        if (device_path == d.path)
            return &d;
    return nullptr;
}
