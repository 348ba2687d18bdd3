/* Page-turn animations. Each plays all its frames on `screen` over a copy of
 * the screen as it was at the call, and returns when done. The paced forms
 * hold every frame 1000 / frames_per_second ms; the forms ending in 2 draw the
 * same frames as fast as they can. F = frames_per_second gives F + 1 frames;
 * F 0 or less draws none, only the ending.
 *
 * Directions: drawers and change page 1 left, 2 right, 3 up, 4 down; doors
 * 1 horizontal, 2 vertical. */
#ifndef TESLI_SDL_CARTOON_H
#define TESLI_SDL_CARTOON_H

#include <SDL/SDL.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The picture shrinks into the centre of image_rect. */
TESLI_EXPORT void sdl_cartoon_push_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int frames_per_second);
/* The picture grows out of the centre of image_rect. */
TESLI_EXPORT void sdl_cartoon_pop_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int frames_per_second);
/* The picture leaves region through the edge it lies against. */
TESLI_EXPORT void sdl_cartoon_drawer_in(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int frames_per_second, int direction);
/* The picture enters region through an edge until it lies against it. */
TESLI_EXPORT void sdl_cartoon_drawer_out(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int frames_per_second, int direction);
/* The halves come in from both sides of region and meet in its centre. */
TESLI_EXPORT void sdl_cartoon_close_door(SDL_Surface *screen, SDL_Surface *image, int start, SDL_Rect region, int frames_per_second, int direction);
/* The picture at start_rect splits and its halves leave region. */
TESLI_EXPORT void sdl_cartoon_open_door(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int frames_per_second, int direction);
/* The picture at start_rect slides out of region. */
TESLI_EXPORT void sdl_cartoon_change_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int frames_per_second, int direction);

TESLI_EXPORT void sdl_cartoon_push_page2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int frames_per_second);
TESLI_EXPORT void sdl_cartoon_pop_page2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int frames_per_second);
TESLI_EXPORT void sdl_cartoon_drawer_in2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int frames_per_second, int direction);
TESLI_EXPORT void sdl_cartoon_drawer_out2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int frames_per_second, int direction);
TESLI_EXPORT void sdl_cartoon_close_door2(SDL_Surface *screen, SDL_Surface *image, int start, SDL_Rect region, int frames_per_second, int direction);
TESLI_EXPORT void sdl_cartoon_open_door2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int frames_per_second, int direction);
TESLI_EXPORT void sdl_cartoon_change_page2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int frames_per_second, int direction);

#ifdef __cplusplus
}
#endif

#endif
