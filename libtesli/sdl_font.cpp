// The global font and its label painters.
#include "tesli/sdl_font.h"

#include "rw_file.h"

#include <SDL_ttf.h>

#include <cstdio>

namespace {

TTF_Font *font = nullptr;

// Blits the rendered text (freed afterwards); nothing when rendering failed.
int draw(SDL_Surface *text, SDL_Rect *src_rect, SDL_Surface *screen, SDL_Rect *dest_rect)
{
    if (!text)
        return 0;
    SDL_Rect at = {dest_rect ? dest_rect->x : Sint16(0), dest_rect ? dest_rect->y : Sint16(0), 0, 0};
    SDL_BlitSurface(text, src_rect, screen, &at);
    SDL_FreeSurface(text);
    return 0;
}

}  // namespace

TESLI_EXPORT int sdl_ttf_init(void) { return TTF_Init() < 0 ? -1 : 0; }

TESLI_EXPORT void sdl_ttf_free(void) { TTF_Quit(); }

TESLI_EXPORT int sdl_open_font(const char *font_file, int size)
{
    // The font keeps reading its stream, and closes it when it is closed.
    // A font that does not open leaves the one open before in place.
    SDL_RWops *file = size > 0 ? tesli::open_regular_rw(font_file) : nullptr;
    TTF_Font *opened = file ? TTF_OpenFontRW(file, 1, size) : nullptr;
    if (!opened) {
        std::printf("TTF_OpenFont: %s error\n", font_file ? font_file : "(none)");
        return -1;
    }
    if (font)
        TTF_CloseFont(font);
    font = opened;
    return 0;
}

TESLI_EXPORT void sdl_close_font(void)
{
    if (font)
        TTF_CloseFont(font);
    font = nullptr;
}

TESLI_EXPORT void sdl_set_font_style(int style)
{
    static const int styles[] = {TTF_STYLE_BOLD, TTF_STYLE_ITALIC, TTF_STYLE_UNDERLINE, TTF_STYLE_NORMAL};
    if (font && style >= BOLD && style <= NORMAL)
        TTF_SetFontStyle(font, styles[style]);
}

TESLI_EXPORT int sdl_ttf_draw_label(SDL_Rect *src_rect, SDL_Surface *screen, SDL_Rect *dest_rect, char *str, SDL_Color *color)
{
    if (!font || !str || !color)
        return 0;
    return draw(TTF_RenderText_Solid(font, str, *color), src_rect, screen, dest_rect);
}

TESLI_EXPORT int sdl_ttf_draw_utf8_label(SDL_Rect *src_rect, SDL_Surface *screen, SDL_Rect *dest_rect, char *str, SDL_Color *color)
{
    if (!font || !str || !color)
        return 0;
    return draw(TTF_RenderUTF8_Solid(font, str, *color), src_rect, screen, dest_rect);
}

TESLI_EXPORT int sdl_ttf_draw_unicode_label(SDL_Rect *src_rect, SDL_Surface *screen, SDL_Rect *dest_rect, Uint16 *str, SDL_Color *color)
{
    if (!font || !str || !color)
        return 0;
    return draw(TTF_RenderUNICODE_Solid(font, str, *color), src_rect, screen, dest_rect);
}
