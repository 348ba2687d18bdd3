// The 3-second tick of the menu programs' key loops (tunova_set, fm_radio,
// fm_settings): once it has passed, the loop reads the battery again and
// redraws its page; a key may put it a whole period off. It runs on the
// clock of clock.h, so that tests step it instead of waiting.
#pragma once

#include <SDL.h>

#include <cstdint>

constexpr uint32_t BATTERY_TICK_MS = 3000;

class BatteryTick {
public:
    // The next tick a whole period from now.
    void restart();
    // True when the tick has passed; the next is then a whole period on.
    bool passed();
    // Until when (an SDL_GetTicks() value) a loop may wait for its next
    // event without missing the tick. A test that steps the clock past it
    // wakes the waiting loop (event_poll_wake).
    Uint32 wait_deadline() const;

private:
    uint64_t due_ = 0;  // clock_now_ms() after which the tick has passed
};
