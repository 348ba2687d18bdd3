// The battery reading and gauge, the headphone state, the speaker amplifier
// and the codec volume.
#pragma once

#include <SDL.h>

enum {
    BAT_LEVEL_BEST = 4150,   // mV at and above which the battery is full
    BAT_LEVEL_FAIR = 3900,
    BAT_LEVEL_FAIR1 = 3800,
    BAT_LEVEL_LOW = 3700,
};

enum {
    BAT_STATE_EMPTY = 0,
    BAT_STATE_LEVEL1 = 1,
    BAT_STATE_LEVEL2 = 2,
    BAT_STATE_LEVEL3 = 3,
    BAT_STATE_LEVEL4 = 4,
    BAT_STATE_FULL = 5,
    BAT_STATE_CHANGING = 6,
    BAT_STATE_MAX = 7,
};

// The battery gauge: two pictures of this size split at a column.
constexpr int BAT_GAUGE_W = 32;
constexpr int BAT_GAUGE_H = 22;
// battery_gauge_split's answer when the charging picture is drawn whole.
constexpr int BAT_GAUGE_CHARGING = -1;

// 1 while this program holds the speaker amplifier on.
extern int amp_on;
// The last codec level written (tunova_set and fm_settings).
extern int last_mixer_vol;

// Millivolts of a battery reading; a negative reading means charging.
int battery_millivolts(int reading);
// BAT_STATE_FULL, _LEVEL1, _LEVEL2, _LEVEL3 or _EMPTY for a voltage.
int battery_classify(int mv);
// The column where the gauge turns from the empty picture to the full one
// (0 all full, 32 all empty), or BAT_GAUGE_CHARGING.
int battery_gauge_split(int reading);

int battery_init();      // 0, or -1 when the battery file cannot be opened
int get_bat_val();       // the reading; 0 when there is none
inline int GetBatteryVal() { return get_bat_val(); }
void battery_deinit();
int bat_state();         // 1 when the battery is low, else 0

// Draws the 32 x 22 gauge for `reading` with its top-left corner at (x, y).
void draw_battery_gauge(int reading, int x, int y, SDL_Surface *empty, SDL_Surface *full,
                        SDL_Surface *charging, SDL_Surface *target);

int get_hp_state();  // 1 headphones in, 0 out, -1 when it cannot be read

// The audio programs' volume steps run from 0 to this.
constexpr int VOLUME_STEP_MAX = 30;
// The launcher's volume ("SndVol") as a volume step: a third of it, at most
// VOLUME_STEP_MAX.
int sys_volume_step();
// A program's volume at start-up: `step` limited to 0..VOLUME_STEP_MAX,
// printed as "sys vol is %d\n" when `announce`, then given to sys_set_vol.
// Returns the step.
int volume_start(int step, bool announce);

// The codec level 0..100 for a volume step 0..30.
int mixer_level_for_step(int step);
// The speaker amplifier; writes only when its state changes.
void amp_switch_on();
void amp_switch_off();
void sys_set_vol(int vol);
int audiosd_close();  // amplifier off; 1 when it was off already
void write_mixer_volume(int level);
