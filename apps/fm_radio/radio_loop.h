// The key loop every page of the radio runs.
#pragma once

#include <SDL.h>

#include <functional>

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

// The headset note, shown for a second.
void fm_show_hp_note();
