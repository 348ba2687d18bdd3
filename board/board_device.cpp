// What every device row shares (board_device.h).
#include "board_device.h"

#include <cerrno>
#include <cstdio>

// Logs the refused request in hex when the file has a row, and sets errno last, since logging may
// change it.
int board_unknown_request(const BoardFile &f, unsigned long request)
{
    char line[48];
    snprintf(line, sizeof line, "UNKNOWN 0x%lx", request);
    if (f.device)
        board_log(std::string(f.device->name) + ".log", line);
    errno = ENOTTY;
    return -1;
}
