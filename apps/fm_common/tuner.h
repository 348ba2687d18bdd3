// The radio's whole access to the tuner chip through /dev/fm_rda5807p: power,
// tuning, probing during the search, the probe threshold, the tuner's audio
// switch and the loudness (in the codec, as the tuner's audio reaches the
// headphones through it).
#pragma once

// The tuner device's descriptor, -1 while it is not open.
extern int fd;
// 1 while a station is being played.
extern int radio_active;

int fm_Init();    // 0, or -1 when the device cannot be opened
int fm_Deinit();

int radio_open();     // the previous value of radio_active
int radio_close();
int radio_working();

// The driver takes channels in units of 100 kHz: kHz / 100.
int radio_channel_of(int khz);
int radio_set_frequency(int khz);
// Tunes `khz` with the probe of `area`'s band; nonzero when a station is
// received there.
int radio_auto_frequency(int khz, int area);
int radio_set_signal_level(int level);
int init_max_volume();
int sys_set_fm_mute(int on);  // 1 audio on, 0 muted

int radio_get_volume_max();
int radio_get_volume_min();
int radio_get_volume();
// The loudness of a volume step, heard through the headphones only.
int radio_set_volume(int step);

// The listening area of Japan, whose band has its own probe.
constexpr int AREA_JAPAN = 4;
