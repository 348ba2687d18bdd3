/* A pausable millisecond timer: paused time does not count. */
#ifndef TESLI_SDL_TIMER_H
#define TESLI_SDL_TIMER_H

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sdl_timer {
    int start_ticks;
    int paused_ticks;
    int paused;
    int started;
} sdl_timer_t;

/* All fields 0; none when memory runs out. */
TESLI_EXPORT sdl_timer_t *sdl_create_timer(void);
TESLI_EXPORT void sdl_free_timer(sdl_timer_t *timer);
TESLI_EXPORT void sdl_start_timer(sdl_timer_t *timer);
TESLI_EXPORT void sdl_stop_timer(sdl_timer_t *timer);
TESLI_EXPORT void sdl_pause_timer(sdl_timer_t *timer);
TESLI_EXPORT void sdl_timer_unpause(sdl_timer_t *timer);
/* 0 when not started, the time at the pause while paused, else the time
 * since the start without the paused intervals. */
TESLI_EXPORT int sdl_timer_get_ticks(sdl_timer_t *timer);
TESLI_EXPORT int sdl_timer_is_started(sdl_timer_t *timer);
TESLI_EXPORT int sdl_timer_is_paused(sdl_timer_t *timer);

#ifdef __cplusplus
}
#endif

#endif
