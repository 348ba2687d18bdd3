/* The pen and what it draws, translucent rectangles and new surfaces. All
 * drawing is clipped to the target surface. */
#ifndef TESLI_SDL_SHAPE_H
#define TESLI_SDL_SHAPE_H

#include <SDL/SDL.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The pen colour is `color` mapped for `screen`. */
TESLI_EXPORT void sdl_set_pen(SDL_Color *color, int w, SDL_Surface *screen);
TESLI_EXPORT int sdl_get_pen_width(void);
/* Outline lying inside rect, pen width thick. */
TESLI_EXPORT void sdl_draw_rect(SDL_Surface *screen, SDL_Rect *rect);
TESLI_EXPORT void sdl_draw_rect_solid(SDL_Surface *screen, SDL_Rect *rect);
/* Dashes of gap - 1 pixels with one-pixel holes; inside rect at the top and
 * left, outside it at the bottom and right. Nothing when rect is narrower or
 * lower than gap, or gap is below 1. */
TESLI_EXPORT void sdl_draw_rect_dashed(SDL_Surface *screen, SDL_Rect *rect, int gap);
TESLI_EXPORT void sdl_draw_circle(SDL_Surface *screen, int xc, int yc, int radius);
/* In the pen colour whatever the pen width. */
TESLI_EXPORT void sdl_draw_circle_solid(SDL_Surface *screen, int xc, int yc, int radius);
/* 32-bit RGBA software surfaces: white at alpha 0, or `color` opaque. */
TESLI_EXPORT SDL_Surface *sdl_create_surface(int w, int h);
TESLI_EXPORT SDL_Surface *sdl_create_surface_with_color(int w, int h, SDL_Color *color);
/* A new surface of rect's size in `color` at `alpha`; draws nothing. */
TESLI_EXPORT SDL_Surface *sdl_draw_rect_alpha2(SDL_Surface *screen, SDL_Rect *rect, SDL_Color *color, int alpha);
/* Blends `color` at `alpha` over rect. */
TESLI_EXPORT void sdl_draw_rect_alpha(SDL_Surface *screen, SDL_Rect *rect, SDL_Color *color, int alpha);

#ifdef __cplusplus
}
#endif

#endif
