/*
 * Recognises a few pixel layouts by their masks, turns rows of them into ARGB32, and makes the
 * empty surface that SDL's alpha conversion would give for a picture. layout_of decides for the
 * rest: row_to_argb switches on its result, and display_alpha_surface uses it to check both the
 * source and what SDL makes of it. Whatever does not fit ends as OTHER or null, which leaves the
 * work to SDL.
 */
#include "surface_layout.h"

#include <cstring>

Layout layout_of(const SDL_PixelFormat *f)
{
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN)
        return Layout::OTHER;
    if (f->BitsPerPixel == 24 && f->BytesPerPixel == 3 && f->Rmask == 0xFF && f->Gmask == 0xFF00 &&
        f->Bmask == 0xFF0000 && f->Amask == 0)
        return Layout::RGB24;
    // Green and alpha sit in the same place in both 32-bit layouts; only red and blue tell them
    // apart.
    if (f->BitsPerPixel == 32 && f->BytesPerPixel == 4 && f->Gmask == 0xFF00 && f->Amask == 0xFF000000) {
        if (f->Rmask == 0xFF && f->Bmask == 0xFF0000)
            return Layout::RGBA32;
        if (f->Rmask == 0xFF0000 && f->Bmask == 0xFF)
            return Layout::ARGB32;
    }
    return Layout::OTHER;
}

bool is_rgb565(const SDL_PixelFormat *f)
{
    return f->BitsPerPixel == 16 && f->BytesPerPixel == 2 && f->Rmask == 0xF800 && f->Gmask == 0x07E0 &&
           f->Bmask == 0x001F && f->Amask == 0;
}

// For OTHER nothing is written and dst keeps its contents, so the layout is to be checked
// beforehand.
void row_to_argb(Layout from, const Uint8 *src, Uint32 *dst, int w)
{
    switch (from) {
    case Layout::RGB24: {
        int x = 0;
        // Four pixels from three words (bytes R0 G0 B0 R1, G1 B1 R2 G2,
        // B2 R3 G3 B3), all read before any is written, which keeps it right
        // in place.
        for (; x + 4 <= w; x += 4, src += 12) {
            Uint32 a, b, c;
            memcpy(&a, src, 4);
            memcpy(&b, src + 4, 4);
            memcpy(&c, src + 8, 4);
            const Uint32 o = 0xFF000000u;
            // Bytes 10 20 30 40 (hex) load as a = 0x40302010 and give 0xFF102030; the 40 left over
            // is the red of the next pixel.
            dst[x] = o | (a & 0xFF) << 16 | (a & 0xFF00) | (a >> 16 & 0xFF);
            dst[x + 1] = o | (a >> 24) << 16 | (b & 0xFF) << 8 | (b >> 8 & 0xFF);
            dst[x + 2] = o | (b >> 16 & 0xFF) << 16 | (b >> 24) << 8 | (c & 0xFF);
            dst[x + 3] = o | (c >> 8 & 0xFF) << 16 | (c >> 16 & 0xFF) << 8 | c >> 24;
        }
        // The last w % 4 pixels, byte by byte: with w = 6, one round above and two pixels here.
        for (; x < w; ++x, src += 3)
            dst[x] = 0xFF000000u | Uint32(src[0]) << 16 | Uint32(src[1]) << 8 | src[2];
        break;
    }
    case Layout::RGBA32:
        for (int x = 0; x < w; ++x) {
            Uint32 v;
            memcpy(&v, src + 4 * x, 4);
            // Green and alpha stay, red and blue change places: 0x80302010 becomes 0x80102030.
            dst[x] = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
        }
        break;
    case Layout::ARGB32:
        // Already in the target layout; memcpy requires that the two rows do not overlap.
        memcpy(dst, src, size_t(w) * 4);
        break;
    case Layout::OTHER:
        break;
    }
}

// Has SDL convert a one-pixel surface, then builds a w x h one with the same masks, flags and
// alpha. The pixels are left for the caller to fill, and the surface is the caller's to free.
SDL_Surface *display_alpha_surface(SDL_Surface *like, int w, int h)
{
    // A colour key or a surface alpha changes what SDL makes of the pixels.
    if (!like || layout_of(like->format) == Layout::OTHER || (like->flags & (SDL_SRCCOLORKEY | SDL_RLEACCEL)) ||
        like->format->alpha != SDL_ALPHA_OPAQUE || SDL_MUSTLOCK(like) || w <= 0 || h <= 0)
        return nullptr;
    // What SDL would make, learnt from its conversion of one pixel.
    SDL_Surface *one = SDL_CreateRGBSurfaceFrom(like->pixels, 1, 1, like->format->BitsPerPixel, like->pitch,
                                                like->format->Rmask, like->format->Gmask, like->format->Bmask,
                                                like->format->Amask);
    if (!one)
        return nullptr;
    // SDL_PREALLOC stays as `one` has it: the pixels belong to `like`, and without the flag
    // freeing `one` would free them. The other flags are copied so that SDL treats the pixel as it
    // would the picture.
    one->flags = (one->flags & SDL_PREALLOC) | (like->flags & ~SDL_PREALLOC);
    SDL_Surface *probe = SDL_DisplayFormatAlpha(one);
    SDL_FreeSurface(one);
    if (!probe)
        return nullptr;
    const SDL_PixelFormat *pf = probe->format;
    SDL_Surface *out = nullptr;
    if (layout_of(pf) == Layout::ARGB32 && !(probe->flags & (SDL_SRCCOLORKEY | SDL_RLEACCEL)))
        out = SDL_CreateRGBSurface(probe->flags & ~(SDL_SRCALPHA | SDL_RLEACCELOK), w, h, 32, pf->Rmask, pf->Gmask,
                                   pf->Bmask, pf->Amask);
    if (out) {
        // The alpha flags were held back at creation and are set here, together with the surface's
        // alpha value.
        SDL_SetAlpha(out, probe->flags & (SDL_SRCALPHA | SDL_RLEACCELOK), pf->alpha);
        // If the flags still differ from the probe's, the surface is not what SDL would make, and
        // null is returned.
        if (out->flags != probe->flags || SDL_MUSTLOCK(out)) {
            SDL_FreeSurface(out);
            out = nullptr;
        }
    }
    // Freed last, because pf points into the probe.
    SDL_FreeSurface(probe);
    return out;
}
