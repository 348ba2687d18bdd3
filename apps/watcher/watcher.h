// The stopwatch: minutes and seconds in large digits on a 400 x 240 screen,
// started, paused and cleared with three keys. One source, two builds: the
// stopwatch counts up from 00:00; with WATCHER_COUNTDOWN it counts down from
// 99:00 (and on below zero).
//
// Threads: the timer thread (the suite's timer, once a second) only posts a
// tick event and wakes the main thread's wait. The main thread counts on that
// event and does every redraw and flip, so the two threads' redraws never
// meet on the screen, the counter has one owner, and SDL 1.2's X11 driver,
// which is not set up for calls from two threads, is only ever called from
// one.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#ifdef WATCHER_COUNTDOWN
constexpr long COUNTER_START = 5940;  // 99:00
constexpr long COUNTER_STEP = -1;
#else
constexpr long COUNTER_START = 0;
constexpr long COUNTER_STEP = 1;
#endif

// The code of the tick event (SDL_USEREVENT) that the timer posts.
constexpr int WATCHER_TICK = 1;

extern long counter_num;  // seconds shown
extern int counter_work;  // 1 while counting
extern int lang;
extern SDL_Color color;
extern TTF_Font *font;       // the time, 100 points
extern TTF_Font *font_help;  // help and status lines, 12 points

// The timer's callback, once a second: a tick event for the main thread,
// which counts the seconds that have passed on the monotonic clock (clock.h)
// since the last one it counted. Returns `interval`, so that it runs again
// one period later.
Uint32 timer_callback(Uint32 interval, void *param);
// The status line for the given state, drawn and flipped at once.
void update_timer_status(int counter_work_);
// The time line as counter_num stands, drawn and flipped.
void update_timer_time();
// "%02d:%02d" of `seconds` / 60 and `seconds` % 60, as C divides.
void format_time(char *text, size_t size, long seconds);

// The start-up up to the running timer. False when it failed (its message
// printed, SDL shut down again). Without `own_timer` no timer is started:
// whoever runs the watch calls timer_callback.
bool watcher_start(bool own_timer = true);
// One event of the main loop: a tick, a key or a quit event. True when it
// asks to leave (the leave key, or SDL_QUIT).
bool watcher_event(const SDL_Event &event);
// Runs the events until the leave key, then until no further event waits.
void watcher_loop();
// Stops the timer, switches the LCD flush off and frees everything.
void watcher_exit();

// The whole program; its exit status.
int watcher_main(bool own_timer = true);
