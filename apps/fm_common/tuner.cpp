/*
 * Turns the radio's calls into requests on one tuner device and keeps a flag for whether a station
 * is playing. fm_Init has to come first, as the requests go to the descriptor it opens. Opening
 * and closing the radio change the flag alone, and the loudness goes to the amplifier and the
 * mixer, not to the tuner.
 */
#include "tuner.h"

#include "battery_volume.h"
#include "kernel_controls.h"

#include <cstdio>
#include <fcntl.h>

int fd = -1;
int radio_active = 0;

namespace {

const char *const TUNER = "/dev/fm_rda5807p";

// Requests with a value pass its address; the result is the driver's.
int request(unsigned long code, int value)
{
    // The address is that of the local copy, so anything the driver writes back is dropped.
    return kc_ioctl(fd, code, &value);
}

}  // namespace

int fm_Init()
{
    fd = kc_open(TUNER, O_RDWR);
    if (fd < 0) {
        puts("can not open /dev/fm_rda5807p device!");
        return -1;
    }
    kc_ioctl(fd, FM_CMD_POWER_ON, nullptr);
    return 0;
}

int fm_Deinit()
{
    if (fd < 0)
        return -1;
    kc_ioctl(fd, FM_CMD_POWER_OFF, nullptr);
    kc_close(fd);
    // With -1 here a second call returns early instead of closing a number that may by then belong
    // to another file.
    fd = -1;
    return 0;
}

int radio_open()
{
    int was = radio_active;
    if (radio_active == 0)
        radio_active = 1;
    return was;
}

int radio_close()
{
    if (radio_active == 1)
        radio_active = 0;
    return 1;
}

int radio_working() { return radio_active; }

// Whole division drops what is below 100 kHz: 98750 gives 987.
int radio_channel_of(int khz) { return khz / 100; }

int radio_set_frequency(int khz) { return request(FM_CMD_SET_FREQ, radio_channel_of(khz)); }

int radio_auto_frequency(int khz, int area)
{
    int channel = radio_channel_of(khz);
    printf("tmp_freq = %d\n", channel);
    return request(area == AREA_JAPAN ? FM_CMD_PROBE_JAPAN : FM_CMD_PROBE, channel);
}

int radio_set_signal_level(int level)
{
    // A level outside 1 to 3 falls back to 2, the middle one.
    if (level < 1 || level > 3)
        level = 2;
    return request(FM_CMD_SET_SIGNAL, level);
}

int init_max_volume() { return request(FM_CMD_SET_VOLUME, 1); }

int sys_set_fm_mute(int on) { return request(FM_CMD_SET_AUDIO, on); }

int radio_get_volume_max() { return 30; }
int radio_get_volume_min() { return 0; }
int radio_get_volume() { return 20; }

int radio_set_volume(int step)
{
    // Headphones in, or a state that cannot be read: the step's level.
    int level = get_hp_state() != 0 ? mixer_level_for_step(step) : 0;
    if (level > 0)
        amp_switch_on();
    else
        amp_switch_off();
    write_mixer_volume(level);
    return 0;
}
