// The monotonic clock and the sleep of the programs that count or wait in
// whole seconds (the stopwatch, the cable watcher). Tests put their own
// clock in its place, so that time passes without waiting for it.
#pragma once

#include <cstdint>

// Milliseconds on the monotonic clock (never set back, never adjusted).
uint64_t clock_now_ms();
// Sleeps `ms` milliseconds, again after a signal, to the end.
void clock_sleep_ms(uint32_t ms);

struct ClockSeam {
    uint64_t (*now_ms)();
    void (*sleep_ms)(uint32_t ms);
};
// Uses `seam` from now on; null goes back to the real clock.
void clock_set_seam(const ClockSeam *seam);
