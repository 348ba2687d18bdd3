// The key loop rules that every page of the radio shares, and the state
// they keep across the pages.
#pragma once

#include "display_power.h"

#include <SDL.h>

#include <functional>

// The idle rule and the tick of the next battery re-read, shared by every
// loop.
extern IdleRule fm_idle;
extern Uint32 check_bat_time;
// True once a quit event has come (a shutdown's SIGTERM, the window closed):
// every page closes at once and the program ends with its normal save.
extern bool fm_quitting;

constexpr int KEY_NONE = 0;
constexpr int KEY_QUIT = -1;

// The key loop rules every page of the radio shares: the wake-up check on
// every key-down, dimming, the 3-second battery re-read with its redraw,
// and the headphone watch where the page has it.
class RadioLoop {
public:
    RadioLoop(std::function<void()> redraw, bool listening, bool watch_headphones);
    // One pass: the key to act on, KEY_NONE, or KEY_QUIT (also at once on
    // every pass after a quit event).
    int next_key();

private:
    void periodic();

    std::function<void()> redraw_;
    bool listening_, watch_headphones_;
    int hp_last_ = 0;
};

// The note to connect the headset, shown for a second.
void fm_show_hp_note();
