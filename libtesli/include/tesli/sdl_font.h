/* One global TrueType font and the label painters that use it. */
#ifndef TESLI_SDL_FONT_H
#define TESLI_SDL_FONT_H

#include <SDL/SDL.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Styles of sdl_set_font_style. */
enum { BOLD = 0, ITALIC = 1, UNDERLINE = 2, NORMAL = 3 };

/* 0, or -1 when TTF_Init fails. */
TESLI_EXPORT int sdl_ttf_init(void);
TESLI_EXPORT void sdl_ttf_free(void);
/* 0, or -1 after "TTF_OpenFont: <file> error". */
TESLI_EXPORT int sdl_open_font(const char *font_file, int size);
TESLI_EXPORT void sdl_close_font(void);
/* Other values than the four styles change nothing. */
TESLI_EXPORT void sdl_set_font_style(int style);
/* Render str in the colour, blit its part src_rect (all of it when none) to
 * dest_rect's x, y. Always 0; a failed rendering draws nothing. */
TESLI_EXPORT int sdl_ttf_draw_label(SDL_Rect *src_rect, SDL_Surface *screen, SDL_Rect *dest_rect, char *str, SDL_Color *color);
TESLI_EXPORT int sdl_ttf_draw_utf8_label(SDL_Rect *src_rect, SDL_Surface *screen, SDL_Rect *dest_rect, char *str, SDL_Color *color);
TESLI_EXPORT int sdl_ttf_draw_unicode_label(SDL_Rect *src_rect, SDL_Surface *screen, SDL_Rect *dest_rect, Uint16 *str, SDL_Color *color);

#ifdef __cplusplus
}
#endif

#endif
