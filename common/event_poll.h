// The event wait of every key loop.
//
// A loop asks for the next event and says until when it may wait: the tick
// of its next own deadline (redraw, dimming, battery tick). The wait sleeps
// until an event comes, the deadline passes or another thread calls
// event_poll_wake, so a program waiting for keys costs next to nothing:
//  - where the video driver exposes its display connection (X11), the wait
//    sleeps on that descriptor and wakes for input only;
//  - on the dummy driver no input comes but from other threads and
//    signals, so it sleeps until the deadline or a wake;
//  - on a driver that keeps its input descriptor to itself (the device's
//    framebuffer console) it sleeps in slices of EVENT_POLL_SLICE_MS and
//    looks for events between them;
//  - while a key is held it looks every EVENT_POLL_HELD_KEY_MS, since SDL
//    makes its key repeats only when events are pumped.
// Threads that push events or change what the loop must act on (a track
// that ended, say) call event_poll_wake so that the loop sees it at once.
// SIGINT and SIGTERM, which SDL turns into SDL_QUIT, wake the wait too.
//
//     for (;;) {
//         SDL_Event e;
//         if (poll_event_until(&e, next_deadline))
//             handle(e);
//         run_what_is_due(SDL_GetTicks());
//     }
//
// Programs that wait this way do not start SDL's timer subsystem, whose
// thread wakes 1000 times a second; suite_timer.h gives them timers.
#pragma once

#include <SDL.h>

constexpr Uint32 EVENT_POLL_NAP_MS = 10;
constexpr Uint32 EVENT_POLL_SLICE_MS = 60;
constexpr Uint32 EVENT_POLL_HELD_KEY_MS = 10;

// 1 with the next event in *event. 0 once SDL_GetTicks() has reached
// `deadline`, or after a wake; the caller then does what is due and asks
// again.
int poll_event_until(SDL_Event *event, Uint32 deadline);

// Makes a waiting (or the next) poll_event_until return. Any thread; also
// safe in a signal handler.
void event_poll_wake();

// Work of the waiting thread for when it has nothing else to do: a wait
// that reaches `due` (an SDL_GetTicks() value) runs `task` on its own
// thread, once, and goes on waiting. One task at a time: a later call
// replaces the earlier, a null task clears it. The waiting thread only.
void event_poll_when_idle(Uint32 due, void (*task)());

// As SDL_PollEvent, but waits up to EVENT_POLL_NAP_MS for an event first.
int poll_event_or_nap(SDL_Event *event);

// Whether `tick` has been reached at `now`, across the wrap of the tick count.
inline bool tick_reached(Uint32 now, Uint32 tick) { return Sint32(now - tick) >= 0; }
