// The event poll of every key loop. The loops poll without blocking, so that
// their timers (redraw, dimming, battery tick) keep running; when no event is
// pending the poll naps a few milliseconds first, so that a program waiting
// for keys leaves the processor (and the battery) alone.
#pragma once

#include <SDL.h>

constexpr Uint32 EVENT_POLL_NAP_MS = 10;

// As SDL_PollEvent: 1 with the next event in *event, 0 when none is pending
// (after a nap of EVENT_POLL_NAP_MS).
int poll_event_or_nap(SDL_Event *event);
