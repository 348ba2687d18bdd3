// A pausable timer over SDL's millisecond ticks: unpausing moves the start
// forward by the time spent paused.
#include "tesli/sdl_timer.h"

#include <SDL.h>

#include <cstdlib>

namespace {

int now() { return int(SDL_GetTicks()); }

// a - b on the wrapping millisecond clock (the fields are the caller's too).
int since(int a, int b) { return int(Uint32(a) - Uint32(b)); }

}  // namespace

TESLI_EXPORT sdl_timer_t *sdl_create_timer(void) { return static_cast<sdl_timer_t *>(std::calloc(1, sizeof(sdl_timer_t))); }

TESLI_EXPORT void sdl_free_timer(sdl_timer_t *timer) { std::free(timer); }

TESLI_EXPORT void sdl_start_timer(sdl_timer_t *timer)
{
    if (!timer)
        return;
    timer->started = 1;
    timer->paused = 0;
    timer->start_ticks = now();
}

TESLI_EXPORT void sdl_stop_timer(sdl_timer_t *timer)
{
    if (!timer)
        return;
    timer->started = 0;
    timer->paused = 1;
}

TESLI_EXPORT void sdl_pause_timer(sdl_timer_t *timer)
{
    if (!timer || !timer->started || timer->paused)
        return;
    timer->paused = 1;
    timer->paused_ticks = since(now(), timer->start_ticks);
}

TESLI_EXPORT void sdl_timer_unpause(sdl_timer_t *timer)
{
    if (!timer || !timer->paused)
        return;
    timer->paused = 0;
    timer->start_ticks = since(now(), timer->paused_ticks);
    timer->paused_ticks = 0;
}

TESLI_EXPORT int sdl_timer_get_ticks(sdl_timer_t *timer)
{
    if (!timer || !timer->started)
        return 0;
    return timer->paused ? timer->paused_ticks : since(now(), timer->start_ticks);
}

TESLI_EXPORT int sdl_timer_is_started(sdl_timer_t *timer) { return timer ? timer->started : 0; }

TESLI_EXPORT int sdl_timer_is_paused(sdl_timer_t *timer) { return timer ? timer->paused : 0; }
