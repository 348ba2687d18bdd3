/* Pictures: loading in the screen's format, scaling and rotation. Every
 * picture returned belongs to the caller. */
#ifndef TESLI_SDL_IMAGE_H
#define TESLI_SDL_IMAGE_H

#include <SDL/SDL.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* None when the file cannot be loaded. */
TESLI_EXPORT SDL_Surface *load_image(char *file_name);
/* As load_image, with `color` transparent. */
TESLI_EXPORT SDL_Surface *load_image_without_bg(char *file_name, SDL_Color *color);
TESLI_EXPORT SDL_Surface *sdl_image_zoom(SDL_Surface *image, float zoom);
TESLI_EXPORT SDL_Surface *sdl_image_zoom2(SDL_Surface *image, double zoomx, double zoomy);
TESLI_EXPORT SDL_Surface *sdl_image_ro(SDL_Surface *image, int deg);
TESLI_EXPORT void sdl_image_free(SDL_Surface *image);

#ifdef __cplusplus
}
#endif

#endif
