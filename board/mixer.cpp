// The OSS mixer. State in <root>/board/mixer ("volume=<word>"), every request
// logged to <root>/board/mixer.log.
#include "board.h"
#include "kernel_controls.h"

#include <cerrno>

int board_mixer_ioctl(unsigned long request, void *arg)
{
    if (request == SOUND_MIXER_WRITE_VOLUME) {
        int word = *static_cast<const int *>(arg);
        board_state_set("mixer", "volume", std::to_string(word));
        board_log("mixer.log", "WRITE_VOLUME " + std::to_string(word));
        return 0;
    }
    board_log("mixer.log", "UNKNOWN " + std::to_string(request));
    errno = EINVAL;
    return -1;
}
