// PNG pictures decoded by libpng (opened at run time) straight into
// surfaces, without SDL_image: opening SDL_image loads it and the image
// libraries it brings (JPEG, TIFF, WebP and theirs) before a program's first
// frame, which took longer than decoding all of its pictures. It decodes the PNGs of 8 bits a channel, RGB
// or RGBA, without a transparent colour, which is every picture of the suite;
// any other kind is SDL_image's.
#pragma once

#include <SDL.h>

#include <cstddef>

enum class PngForm {
    AS_LOADED,      // the surface IMG_Load makes of the file
    DISPLAY_ALPHA,  // what SDL_DisplayFormatAlpha makes of that surface
};

// The picture in `data`. *taken is false, and nothing is decoded, when the
// data is not a PNG of the kind decoded here; else the picture, or null when
// libpng finds the file damaged (before its pixels, of whatever kind) or the
// surface cannot be made.
SDL_Surface *png_picture_decode(const void *data, size_t size, PngForm form, bool *taken);
