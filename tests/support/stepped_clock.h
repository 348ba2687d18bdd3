// The programs' clock (clock.h) in a test's hand: it stands still until the
// test steps it, and sleeps pass at once, moving it on. A step wakes a key
// loop that waits for its next deadline (event_poll.h), as time passing
// would. One at a time; the real clock is back when it goes.
#pragma once

#include "clock.h"
#include "event_poll.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

class SteppedClock {
public:
    SteppedClock()
    {
        ms_ = 1000000;
        clock_set_seam(&SEAM);
    }
    ~SteppedClock() { clock_set_seam(nullptr); }
    SteppedClock(const SteppedClock &) = delete;
    SteppedClock &operator=(const SteppedClock &) = delete;

    void step(uint32_t ms)
    {
        ms_ += ms;
        event_poll_wake();
    }

    // Steps `ms` at a time until `done()`, looking for it for a moment after
    // each step; false when it never came. A loop that starts its deadline
    // only after a step has been made sees the next one.
    bool step_until(uint32_t ms, const std::function<bool()> &done, int steps = 100);

private:
    // 32 bits: a 64-bit atomic would need libatomic on the device's processor.
    static inline std::atomic<uint32_t> ms_{0};
    static uint64_t now() { return ms_.load(); }
    static void sleep(uint32_t ms) { ms_ += ms; }
    static constexpr ClockSeam SEAM = {now, sleep};
};

inline bool SteppedClock::step_until(uint32_t ms, const std::function<bool()> &done, int steps)
{
    for (int s = 0; s < steps; ++s) {
        step(ms);
        for (int i = 0; i < 10; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return done();
}
