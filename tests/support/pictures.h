// Plain-coloured pictures planted on a board for the programs' tests.
#pragma once

#include "test_board.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A `w` x `h` picture in colour `c` at `device_path`, saved as BMP whatever
// the name says: the picture loader goes by content.
inline void put_picture(const TestBoard &board, const std::string &device_path, int w, int h, SDL_Color c)
{
    board.write(device_path, "");
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
    ASSERT_EQ(SDL_SaveBMP(s, board.path(device_path).c_str()), 0);
    SDL_FreeSurface(s);
}

// The first row in which `a` differs from `b` over b's width, or -1.
inline int first_differing_row(const SDL_Surface *a, const SDL_Surface *b)
{
    const size_t bytes = size_t(b->w) * b->format->BytesPerPixel;
    for (int y = 0; y < b->h; ++y)
        if (memcmp(static_cast<const Uint8 *>(a->pixels) + y * a->pitch,
                   static_cast<const Uint8 *>(b->pixels) + y * b->pitch, bytes) != 0)
            return y;
    return -1;
}
