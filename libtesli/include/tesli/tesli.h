/* Start-up and shut-down of SDL for the reader's screen, and the blit that
 * places a surface. */
#ifndef TESLI_TESLI_H
#define TESLI_TESLI_H

#include <SDL/SDL.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* SDL with every subsystem, then the portrait 480 x 800 x 32 software
 * screen; none when SDL cannot start. */
TESLI_EXPORT SDL_Surface *sdl_init(void);
TESLI_EXPORT void sdl_release(void);
/* SDL_UpperBlit: the clipped size is written back into dest_rect. */
TESLI_EXPORT void apply_surface(SDL_Surface *src, SDL_Rect *src_rect, SDL_Surface *dest, SDL_Rect *dest_rect);

#ifdef __cplusplus
}
#endif

#endif
