// Whether a program's 16-bit screen shows a text where it should.
#pragma once

#include "sound_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

inline Uint32 screen_pixel(int x, int y)
{
    return static_cast<const Uint16 *>(screen->pixels)[y * (screen->pitch / 2) + x];
}

// How `expected`, the picture of `text` as it should look, compares with
// what `shown(x, y)` gives for the pixels of its first `rows` rows (all when
// negative) placed with its top-left corner at (x, y): success, or the number
// of pixels that differ. Frees `expected` and `face`.
template <class Shown>
testing::AssertionResult compare_text(SDL_Surface *expected, SDL_Surface *face, const char *text, int x, int y,
                                      int rows, Shown shown)
{
    int differing = 0;
    for (int row = 0; row < (rows >= 0 && rows < face->h ? rows : face->h); ++row)
        for (int col = 0; col < face->w; ++col)
            if (static_cast<const Uint16 *>(expected->pixels)[row * (expected->pitch / 2) + col] !=
                shown(x + col, y + row))
                ++differing;
    SDL_FreeSurface(expected);
    SDL_FreeSurface(face);
    if (differing)
        return testing::AssertionFailure() << differing << " pixels differ from \"" << text << "\" at (" << x << ", "
                                           << y << ")";
    return testing::AssertionSuccess();
}

// Whether the screen shows exactly `face`, the rendering of `text`, with its
// top-left corner at (x, y) over a plain `base` colour: the face is blended
// alike on a scratch surface and compared pixel by pixel; only its first
// `rows` rows when that is given (something else is drawn over the rest).
// Frees `face`.
inline testing::AssertionResult screen_shows(SDL_Surface *face, const char *text, int x, int y, SDL_Color base,
                                             int rows = -1)
{
    if (!face)
        return testing::AssertionFailure() << "cannot render " << text;
    const SDL_PixelFormat *f = screen->format;
    SDL_Surface *expected = SDL_CreateRGBSurface(SDL_SWSURFACE, face->w, face->h, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    SDL_FillRect(expected, nullptr, SDL_MapRGB(expected->format, base.r, base.g, base.b));
    SDL_BlitSurface(face, nullptr, expected, nullptr);
    return compare_text(expected, face, text, x, y, rows, screen_pixel);
}
