/* One call that hands the first pending key press to its handler. */
#ifndef TESLI_SDL_KEY_EVENT_H
#define TESLI_SDL_KEY_EVENT_H

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A handler; it is passed none. */
typedef void (*event_func)(void *arg);

/* Takes pending events until the first key press: up, down, left, right,
 * space (ok) and m (esc) call their handler (any may be none), other keys
 * nothing. Returns 0 on a quit event, else 1 (also when nothing is pending). */
TESLI_EXPORT int sdl_key_event(event_func up_event, event_func down_event, event_func left_event,
                               event_func right_event, event_func ok_event, event_func esc_event);

#ifdef __cplusplus
}
#endif

#endif
