// The FM tuner /dev/fm_rda5807p. Its requests are plain numbers 0 to 9 with
// the address of an int (0 for the power requests). The stations on the air
// are <root>/board/tuner.stations, one "channel strength" line each (channel
// in units of 100 kHz, strength 1 to 3); what the tuner was last told is the
// state file <root>/board/tuner ("power", "channel", "audio", "threshold",
// "volume"), and every request is a line of <root>/board/tuner.log.
//
// A station line may name its sound as a third field, a device path ("875 3
// /mnt/sd/music/x.ogg") or a file of <root>/board/; without one the station
// has a tune of its own (radio_default_sound). The sound plays on the host
// while the tuner is powered, its audio on and its channel a station
// (radio_sound.h); a probe is silent.
#include "board_device.h"
#include "kernel_controls.h"
#include "radio_sound.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

const char *const STATE = "tuner";
const char *const LOG = "tuner.log";

// The threshold a probe uses before the first request 9.
constexpr long DEFAULT_THRESHOLD = 2;

// The channels each probe request can tune: the band of request 0 and the
// Japanese band of request 1.
struct Band {
    int low, high;
};
constexpr Band EUROPE = {870, 1080};
constexpr Band JAPAN = {760, 900};

const char *const NAMES[] = {"PROBE",     "PROBE_JAPAN", "SET_FREQ", "SET_VOLUME", nullptr,
                             nullptr,     "POWER_ON",    "POWER_OFF", "SET_AUDIO", "SET_SIGNAL"};

struct Station {
    int strength = 0;  // 0: none on the air
    std::string sound;  // its sound file on the host
};

// The strongest station on `channel`, with its sound when `with_sound` asks
// for. Lines that do not read as two numbers are skipped.
Station station_on(int channel, bool with_sound = false)
{
    std::ifstream in(board_state_path("tuner.stations"));
    std::string line;
    Station best;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int c = 0, s = 0;
        std::string sound;
        if (words >> c >> s && c == channel && s > best.strength) {
            best.strength = s;
            best.sound = words >> sound ? sound : "";
        }
    }
    if (!with_sound || best.strength == 0)
        best.sound.clear();
    else
        best.sound = best.sound.empty() ? radio_default_sound(channel)
                     : best.sound[0] == '/' ? kc_path(best.sound.c_str())
                                            : board_state_path(best.sound);
    return best;
}

// The sound follows what the tuner was told.
void follow_tuner()
{
    if (!radio_sound_enabled())
        return;
    bool on = board_state_number(STATE, "power", 0) == 1 && board_state_number(STATE, "audio", 0) == 1;
    long channel = board_state_number(STATE, "channel", 0);
    radio_sound_tune(on, on ? station_on(int(channel), true).sound : "");
}

int fail(const std::string &line, int error)
{
    board_log(LOG, line);
    errno = error;
    return -1;
}

int tuner_ioctl(BoardFile &f, unsigned long request, void *arg)
{
    if (request >= sizeof NAMES / sizeof NAMES[0])
        return board_unknown_request(f, request);
    if (!NAMES[request])
        return fail("REFUSED " + std::to_string(request), EINVAL);
    std::string name = NAMES[request];
    if (request == FM_CMD_POWER_ON || request == FM_CMD_POWER_OFF) {
        board_state_set(STATE, "power", request == FM_CMD_POWER_ON ? "1" : "0");
        board_log(LOG, name);
        follow_tuner();
        return 0;
    }
    if (!arg)
        return fail(name + " without a value", EFAULT);
    int value = *static_cast<const int *>(arg);
    std::string line = name + " " + std::to_string(value);
    if (board_state_number(STATE, "power", 0) != 1)
        return fail(line + " while powered off", EIO);
    switch (request) {
    case FM_CMD_PROBE:
    case FM_CMD_PROBE_JAPAN: {
        board_state_set(STATE, "channel", std::to_string(value));
        Band band = request == FM_CMD_PROBE ? EUROPE : JAPAN;
        long threshold = board_state_number(STATE, "threshold", DEFAULT_THRESHOLD);
        bool found = value >= band.low && value <= band.high && station_on(value).strength >= std::max(threshold, 1L);
        board_log(LOG, line + (found ? " found" : ""));
        radio_sound_stop();  // a probe makes no sound
        return found ? 1 : 0;
    }
    case FM_CMD_SET_FREQ: board_state_set(STATE, "channel", std::to_string(value)); break;
    case FM_CMD_SET_VOLUME: board_state_set(STATE, "volume", std::to_string(value)); break;
    case FM_CMD_SET_AUDIO: board_state_set(STATE, "audio", std::to_string(value)); break;
    case FM_CMD_SET_SIGNAL: board_state_set(STATE, "threshold", std::to_string(value)); break;
    default: break;
    }
    board_log(LOG, line);
    follow_tuner();
    return 0;
}

void tuner_close(BoardFile &) { radio_sound_stop(); }

}  // namespace

extern const BoardDevice board_tuner_device;
const BoardDevice board_tuner_device = {
    "tuner", "/dev/fm_rda5807p", nullptr, tuner_close, nullptr, nullptr, nullptr, tuner_ioctl, nullptr, nullptr,
};
