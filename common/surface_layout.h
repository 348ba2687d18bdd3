// The pixel layouts the screen kits convert and blend by themselves, where
// SDL 1.2 goes pixel by pixel through its generic path, and the empty
// surface SDL_DisplayFormatAlpha makes for a picture, so that a picture can
// be converted, or decoded, straight into it.
#pragma once

#include <SDL.h>

enum class Layout {
    OTHER,
    RGB24,   // bytes R, G, B: SDL_image's PNG without alpha, the players' cache
    RGBA32,  // bytes R, G, B, A: SDL_image's PNG with alpha
    ARGB32,  // 0xAARRGGBB: SDL_ttf's texts, SDL_DisplayFormatAlpha's surfaces
};

// OTHER on a big-endian machine, where the byte orders above differ.
Layout layout_of(const SDL_PixelFormat *f);
bool is_rgb565(const SDL_PixelFormat *f);

// One row of `w` pixels of `from` into ARGB32. It may run in place: `src`
// at `dst` for RGBA32, `w` bytes after `dst` for RGB24.
void row_to_argb(Layout from, const Uint8 *src, Uint32 *dst, int w);

// The empty w x h surface, ARGB32, that SDL_DisplayFormatAlpha makes of a
// picture of `like`'s format and flags (its first pixel is read), or null
// where that is not what SDL makes or no screen is set: SDL converts those
// itself.
SDL_Surface *display_alpha_surface(SDL_Surface *like, int w, int h);
