// The OSS mixer. State in <root>/board/mixer ("volume=<word>", "mic=<word>"),
// every request logged to <root>/board/mixer.log.
#include "board_device.h"
#include "kernel_controls.h"
#include "radio_sound.h"

namespace {

int mixer_ioctl(BoardFile &f, unsigned long request, void *arg)
{
    const char *key = request == SOUND_MIXER_WRITE_VOLUME ? "volume" : request == SOUND_MIXER_WRITE_MIC ? "mic" : nullptr;
    if (!key)
        return board_unknown_request(f, request);
    int word = *static_cast<const int *>(arg);
    board_state_set("mixer", key, std::to_string(word));
    board_log("mixer.log", std::string(request == SOUND_MIXER_WRITE_VOLUME ? "WRITE_VOLUME " : "WRITE_MIC ") +
                               std::to_string(word));
    if (request == SOUND_MIXER_WRITE_VOLUME)
        radio_sound_level(word);  // the radio plays through the codec
    return 0;
}

}  // namespace

extern const BoardDevice board_mixer_device;
const BoardDevice board_mixer_device = {
    "mixer", "/dev/mixer", nullptr, nullptr, nullptr, nullptr, nullptr, mixer_ioctl, nullptr, nullptr,
};
