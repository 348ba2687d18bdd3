// The event wait of every key loop.
//
// A loop asks for the next event and says until when it may wait: the tick
// of its next own deadline (redraw, dimming, battery tick). The wait sleeps
// until an event comes, the deadline passes or another thread calls
// event_poll_wake, so a program waiting for keys costs next to nothing:
//  - where the video driver exposes its display connection (X11), the wait
//    sleeps on that descriptor and wakes for input only;
//  - elsewhere (framebuffer console, dummy driver) it sleeps in slices of
//    EVENT_POLL_SLICE_MS and looks for events between them;
//  - while a key is held it looks every EVENT_POLL_HELD_KEY_MS, since SDL
//    makes its key repeats only when events are pumped.
// Threads that change what the loop must act on (a track that ended, say)
// call event_poll_wake so that the loop sees it at once.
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

// As SDL_PollEvent, but waits up to EVENT_POLL_NAP_MS for an event first.
int poll_event_or_nap(SDL_Event *event);

// Whether `tick` has been reached at `now`, across the wrap of the tick count.
inline bool tick_reached(Uint32 now, Uint32 tick) { return Sint32(now - tick) >= 0; }
