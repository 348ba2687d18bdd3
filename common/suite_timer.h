// Timers of the suite's programs, in place of SDL's: one thread that sleeps
// until the next timer is due (SDL 1.2's timer thread wakes every
// millisecond as soon as its subsystem is started). The thread runs only
// while a timer exists.
//
// A callback runs on the timer thread with its interval and parameter and
// returns the next interval (0 ends the timer), as SDL_AddTimer's do.
#pragma once

#include <cstdint>

using SuiteTimerCallback = uint32_t (*)(uint32_t interval, void *param);
using SuiteTimerId = int;

// Calls `callback` every `interval_ms` from now on. The timer's id (> 0), or
// 0 when no timer could be made.
SuiteTimerId suite_timer_add(uint32_t interval_ms, SuiteTimerCallback callback, void *param);

// Ends the timer. When its callback is running on the timer thread, waits
// for it to return, so that afterwards nothing the callback uses is touched
// again; called from a callback, it does not wait. False for an unknown id.
bool suite_timer_remove(SuiteTimerId id);
