/*
 * Turns battery readings into millivolts, a level and a gauge split, and volume steps into codec
 * levels, switching the speaker amplifier along the way. get_bat_val reads the stream that
 * battery_init leaves open, and gives 0 without it. A volume change runs from volume_start or
 * sys_set_vol through the amplifier switch to write_mixer_volume. amp_on and last_mixer_vol carry
 * state between calls until a program reset.
 */
#include "battery_volume.h"

#include "kernel_file.h"
#include "kernel_controls.h"
#include "program.h"
#include "regular_file.h"
#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

int amp_on = 0;
int last_mixer_vol = 0;

namespace {

const char *const BATTERY = "/proc/jz/battery";
const char *const HEADPHONES = "/proc/jz/hp_vx31";
const char *const AMPLIFIER = "/proc/jz/amp";
const char *const MIXER = "/dev/mixer";

// Not-charging voltage from which the gauge shows full.
constexpr int GAUGE_FULL_MV = 4050;

FILE *fp = nullptr;  // /proc/jz/battery, kept open

void report_mixer_failure()
{
    if (program_policy().mixer_failure == MIXER_FAILURE_TRACE) {
        // The reason is taken before the first fprintf, because that call may change errno.
        const char *reason = strerror(errno);
        fprintf(stderr, "%-20s(%4d)[%s]: Failed opening mixer for write - VOLUME\n", "src/interface",
                102, "err");
        fprintf(stderr, "%s\n", reason);
    } else {
        printf("Failed opening mixer for write - VOLUME");
    }
}

// To `on` (1) or off (0), from the other state only.
void switch_amplifier(int on)
{
    // Comparing with the opposite state makes a repeated request do nothing, without a message or
    // a write.
    if (amp_on != 1 - on)
        return;
    if (program_policy().announces_amplifier)
        puts(on ? "audosd open!" : "audosd close!");
    amp_on = on;
    write_proc_int(AMPLIFIER, on);
}

void reset_for_program()
{
    battery_deinit();
    amp_on = program_policy().amp_on_at_start;
    last_mixer_vol = 0;
}

const ProgramReset reset{reset_for_program};

}  // namespace

// Only the low 16 bits carry the voltage, so the sign of a charging reading drops out: 900 gives
// 3850 mV, and so does -64636, which is 0xFFFF0384 with 900 in its low half.
int battery_millivolts(int reading) { return (reading & 0xFFFF) * 4 + 250; }

int battery_classify(int mv)
{
    if (mv >= BAT_LEVEL_BEST)
        return BAT_STATE_FULL;
    if (mv >= BAT_LEVEL_FAIR)
        return BAT_STATE_LEVEL1;
    if (mv >= BAT_LEVEL_FAIR1)
        return BAT_STATE_LEVEL2;
    if (mv >= BAT_LEVEL_LOW)
        return BAT_STATE_LEVEL3;
    return BAT_STATE_EMPTY;
}

int battery_gauge_split(int reading)
{
    int mv = battery_millivolts(reading);
    int state = battery_classify(mv);
    // While charging, the gauge shows full only from 4150 mV; otherwise 4050 mV, a reading of 950,
    // is enough.
    if (reading < 0)
        return state == BAT_STATE_FULL ? 0 : BAT_GAUGE_CHARGING;
    if (mv >= GAUGE_FULL_MV)
        return 0;
    switch (state) {
    case BAT_STATE_LEVEL1: return 12;
    case BAT_STATE_LEVEL2: return 16;
    case BAT_STATE_LEVEL3: return 20;
    case BAT_STATE_EMPTY: return BAT_GAUGE_W;
    default: return 0;
    }
}

int battery_init()
{
    // Closing an earlier stream first lets battery_init be called again without leaking it.
    battery_deinit();
    fp = fopen_regular_file(BATTERY);
    if (!fp) {
        puts("can not open /proc/jz/battery!");
        return -1;
    }
    // Unbuffered, so that every rewind reads the kernel's fresh value: the C
    // library would otherwise serve the rewound stream from its old buffer.
    setvbuf(fp, nullptr, _IONBF, 0);
    return 0;
}

int get_bat_val()
{
    if (!fp)
        return 0;
    rewind(fp);
    char line[127] = {};  // one line of at most 126 characters
    return fgets(line, sizeof line, fp) ? leading_int(line) : 0;
}

void battery_deinit()
{
    if (fp)
        fclose(fp);
    fp = nullptr;
}

int bat_state()
{
    // Without a reading get_bat_val gives 0, which becomes 250 mV and counts as low.
    int mv = battery_millivolts(get_bat_val());
    printf("%d\n", mv);
    return mv < BAT_LEVEL_FAIR1 ? 1 : 0;
}

void draw_battery_gauge(int reading, int x, int y, SDL_Surface *empty, SDL_Surface *full,
                        SDL_Surface *charging, SDL_Surface *target)
{
    int split = battery_gauge_split(reading);
    if (split == BAT_GAUGE_CHARGING) {
        SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        SDL_BlitSurface(charging, nullptr, target, &at);
        return;
    }
    // Both pictures use the same columns: a split of 12 takes columns 0 to 11 from the empty one
    // and 12 to 31 from the full one.
    SDL_Rect empty_part = {0, 0, static_cast<Uint16>(split), BAT_GAUGE_H};
    SDL_Rect empty_at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(empty, &empty_part, target, &empty_at);
    SDL_Rect full_part = {static_cast<Sint16>(split), 0, static_cast<Uint16>(BAT_GAUGE_W - split),
                          BAT_GAUGE_H};
    SDL_Rect full_at = {static_cast<Sint16>(x + split), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(full, &full_part, target, &full_at);
}

int get_hp_state()
{
    bool opened = false;
    int state = read_proc_int(HEADPHONES, &opened);
    if (!opened) {
        puts("can not open /proc/jz/hp!");
        return -1;
    }
    return state;
}

int mixer_level_for_step(int step)
{
    // The last step jumps to the top: step 29 gives 87, step 30 gives 100 rather than 90.
    if (step >= VOLUME_STEP_MAX)
        return 100;
    return step > 0 ? step * 3 : 0;
}

void amp_switch_on() { switch_amplifier(1); }
void amp_switch_off() { switch_amplifier(0); }

int sys_volume_step() { return std::min(get_sys_volume() / 3, VOLUME_STEP_MAX); }

int volume_start(int step, bool announce)
{
    step = std::clamp(step, 0, VOLUME_STEP_MAX);
    if (announce)
        printf("sys vol is %d\n", step);
    sys_set_vol(step);
    return step;
}

void sys_set_vol(int vol)
{
    int level = mixer_level_for_step(vol);
    // The amplifier is switched before the check for a repeated level, so setting the same level
    // after audiosd_close still turns it on again.
    if (level > 0)
        amp_switch_on();
    else
        amp_switch_off();
    if (program_policy().skips_repeated_level) {
        if (level == last_mixer_vol)
            return;
        last_mixer_vol = level;
    }
    write_mixer_volume(level);
}

int audiosd_close()
{
    if (amp_on != 1)
        return 1;
    amp_switch_off();
    return 0;
}

void write_mixer_volume(int level)
{
    // The volume word holds the left channel in its low byte and the right in the next: level 87
    // (0x57) becomes 0x5757.
    int word = level | (level << 8);
    int fd = kc_open(MIXER, O_WRONLY);
    if (fd < 0) {
        report_mixer_failure();
        return;
    }
    if (kc_ioctl(fd, SOUND_MIXER_WRITE_VOLUME, &word) < 0)
        report_mixer_failure();
    kc_close(fd);
}
