/*
 * Sends time reads and sleeps through a replaceable pair of functions, which is the real monotonic
 * clock until another is set.
 */
#include "clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

uint64_t real_now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

void real_sleep_ms(uint32_t ms)
{
    timespec left = {time_t(ms / 1000), long(ms % 1000) * 1000000};
    // nanosleep writes the unslept remainder back into left, so an interrupted sleep resumes
    // instead of starting over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

const ClockSeam REAL = {real_now_ms, real_sleep_ms};
// Read from the timer thread as well as the main thread.
std::atomic<const ClockSeam *> current{&REAL};

}  // namespace

uint64_t clock_now_ms() { return current.load()->now_ms(); }

void clock_sleep_ms(uint32_t ms) { current.load()->sleep_ms(ms); }

void clock_set_seam(const ClockSeam *seam) { current = seam ? seam : &REAL; }
