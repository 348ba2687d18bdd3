#include "sound_screen.h"

#include "kernel_controls.h"
#include "program.h"
#include "regular_file.h"
#include "surface_layout.h"

#include <climits>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

SDL_Surface *screen = nullptr;

namespace {

void reset_for_program() { screen = nullptr; }

const ProgramReset reset{reset_for_program};

}  // namespace

SDL_RWops *open_resource_file(const char *path)
{
    FILE *f = fopen_regular_file(path);
    if (!f)
        return nullptr;
    SDL_RWops *rw = SDL_RWFromFP(f, 1);
    if (!rw)
        fclose(f);
    return rw;
}

namespace {

int close_mapped(SDL_RWops *rw)
{
    if (rw) {
        kc_munmap(rw->hidden.mem.base, size_t(rw->hidden.mem.stop - rw->hidden.mem.base));
        SDL_FreeRW(rw);
    }
    return 0;
}

}  // namespace

SDL_RWops *map_resource_file(const char *path)
{
    const int fd = open_regular_file(path);
    if (fd < 0)
        return nullptr;
    struct stat st;
    void *map = MAP_FAILED;
    size_t size = 0;
    if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT_MAX) {
        size = size_t(st.st_size);
        map = kc_mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    kc_close(fd);
    SDL_RWops *rw = map != MAP_FAILED ? SDL_RWFromConstMem(map, int(size)) : nullptr;
    if (!rw) {
        if (map != MAP_FAILED)
            kc_munmap(map, size);
        return open_resource_file(path);
    }
    rw->close = close_mapped;
    return rw;
}

void sdlFlipScreen() { SDL_Flip(screen); }

SDL_Surface *display_format_alpha(SDL_Surface *surface)
{
    SDL_Surface *out = surface ? display_alpha_surface(surface, surface->w, surface->h) : nullptr;
    if (!out)
        return SDL_DisplayFormatAlpha(surface);
    const Layout from = layout_of(surface->format);
    for (int y = 0; y < surface->h; ++y)
        row_to_argb(from, static_cast<const Uint8 *>(surface->pixels) + size_t(y) * surface->pitch,
                    reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(out->pixels) + size_t(y) * out->pitch), surface->w);
    return out;
}

namespace {

// RGB565 as SDL packs it.
inline Uint16 pack_rgb565(unsigned r, unsigned g, unsigned b)
{
    return Uint16((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// A row of RGB24 in RGB565 as SDL's generic blit and conversion pack it.
void rgb24_row_rgb565(const Uint8 *__restrict in, Uint16 *__restrict to, int w)
{
    for (int i = 0; i < w; ++i, in += 3)
        to[i] = pack_rgb565(in[0], in[1], in[2]);
}

}  // namespace

SDL_Surface *convert_to_format(SDL_Surface *surface, SDL_PixelFormat *format)
{
    if (!surface || !format || layout_of(surface->format) != Layout::RGB24 || !is_rgb565(format) ||
        (surface->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL)) || SDL_MUSTLOCK(surface) ||
        surface->locked || !surface->pixels)
        return SDL_ConvertSurface(surface, format, SDL_SWSURFACE);
    SDL_Surface *out = SDL_CreateRGBSurface(SDL_SWSURFACE, surface->w, surface->h, 16, format->Rmask, format->Gmask,
                                            format->Bmask, format->Amask);
    if (!out || SDL_MUSTLOCK(out)) {
        SDL_FreeSurface(out);
        return SDL_ConvertSurface(surface, format, SDL_SWSURFACE);
    }
    for (int y = 0; y < surface->h; ++y)
        rgb24_row_rgb565(static_cast<const Uint8 *>(surface->pixels) + size_t(y) * surface->pitch,
                         reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(out->pixels) + size_t(y) * out->pitch),
                         surface->w);
    SDL_SetClipRect(out, &surface->clip_rect);
    return out;
}

// ---- Both kits ----

namespace {

// SDL 1.2's generic blend of a source pixel of alpha `a` over a destination
// without alpha is, per channel, d' = (((s - d) * a + 255) >> 8) + d. A row
// is taken apart into runs by alpha, each drawn in the form that suits it,
// the same bytes:
//   alpha 0: d' = d, so the run is skipped;
//   alpha 255: d' = s + (s < d), no product;
//   the rest, up to the next transparent pixel: SDL's form, which holds for
//     alpha 255 too.
// Opaque runs onto RGB565 go in blocks of a fixed count, which the compiler
// vectorizes where the machine has vector units. The three bytes of an RGB24
// pixel would take byte shuffles that plain SSE2 lacks, and on a scalar
// machine a vector-shaped loop costs twice the plain one, so those runs stay
// the shortest scalar loops.

constexpr Uint32 ALPHA_ONE = 0x01000000u, ALPHA_FULL = 0xFF000000u;
constexpr int BLOCK = 16;

inline unsigned opaque_channel(unsigned s, unsigned d) { return s + (s < d); }

inline unsigned blend_channel(int s, int d, int a) { return unsigned((((s - d) * a + 255) >> 8) + d); }

// An RGBA8888 pixel over an RGB565 one, unpacked as SDL unpacks it.
inline Uint16 opaque_rgb565(Uint32 v, unsigned p)
{
    return pack_rgb565(opaque_channel(v & 0xFF, (p >> 11) << 3), opaque_channel(v >> 8 & 0xFF, (p >> 5 & 0x3F) << 2),
                       opaque_channel(v >> 16 & 0xFF, (p & 0x1F) << 3));
}

// A run of `n` pixels drawn by `draw(source, target)` onto RGB565, in blocks
// of a fixed count, which the compiler vectorizes.
template <class Draw> void run_onto_rgb565(const Uint32 *__restrict in, Uint16 *__restrict to, int n, Draw draw)
{
    int i = 0;
    for (; i + BLOCK <= n; i += BLOCK)
        for (int k = 0; k < BLOCK; ++k)
            to[i + k] = draw(in[i + k], to[i + k]);
    for (; i < n; ++i)
        to[i] = draw(in[i], to[i]);
}

// The first pixel from `q` on, below `end`, whose alpha is not 0: four at a
// time through the long transparent runs of a decoration.
inline const Uint32 *past_transparent(const Uint32 *q, const Uint32 *end)
{
    while (end - q >= 4 && (q[0] | q[1] | q[2] | q[3]) < ALPHA_ONE)
        q += 4;
    while (q < end && *q < ALPHA_ONE)
        ++q;
    return q;
}

// One clipped row of the picture, its red at bit RED and blue at 16 - RED,
// onto a row of RGB24 at `to`: transparent runs skipped, an opaque run in the
// closed form, and the rest, up to the next transparent pixel, in SDL's form,
// which holds for alpha 255 too. Each pixel's class is tested as it is drawn,
// which costs less than finding a run's end first, and a lone transparent
// pixel is passed without the look four ahead.
template <int RED> void blend_row_rgb24(const Uint32 *__restrict in, Uint8 *__restrict to, int w)
{
    const Uint32 *q = in, *const end = in + w;
    Uint8 *p = to;
    while (q < end) {
        if (*q < ALPHA_ONE) {
            if (++q < end && *q < ALPHA_ONE)
                q = past_transparent(q + 1, end);
            p = to + 3 * (q - in);
            continue;
        }
        for (; q < end && *q >= ALPHA_FULL; ++q, p += 3) {
            const Uint32 v = *q;
            p[0] = Uint8(opaque_channel(v >> RED & 0xFF, p[0]));
            p[1] = Uint8(opaque_channel(v >> 8 & 0xFF, p[1]));
            p[2] = Uint8(opaque_channel(v >> (16 - RED) & 0xFF, p[2]));
        }
        for (; q < end; ++q, p += 3) {
            const Uint32 v = *q;
            const int a = int(v >> 24);
            if (a == 0)
                break;
            p[0] = Uint8(blend_channel(int(v >> RED & 0xFF), p[0], a));
            p[1] = Uint8(blend_channel(int(v >> 8 & 0xFF), p[1], a));
            p[2] = Uint8(blend_channel(int(v >> (16 - RED) & 0xFF), p[2], a));
        }
    }
}

// One clipped row of an RGBA8888 picture onto a row of RGB565, in the same
// runs as onto RGB24. An opaque run's end is found first, so that its blocks
// can be vectorized; the rest goes pixel by pixel, as cheap as SDL's own loop
// on a scalar machine.
void blend_row_rgb565(const Uint32 *in, Uint16 *to, int w)
{
    const Uint32 *q = in, *const end = in + w;
    while (q < end) {
        if (*q < ALPHA_ONE) {
            if (++q < end && *q < ALPHA_ONE)
                q = past_transparent(q + 1, end);
            continue;
        }
        if (*q >= ALPHA_FULL) {
            const Uint32 *run = q + 1;
            while (end - run >= 4 && (run[0] & run[1] & run[2] & run[3]) >= ALPHA_FULL)
                run += 4;
            while (run < end && *run >= ALPHA_FULL)
                ++run;
            run_onto_rgb565(q, to + (q - in), int(run - q), [](Uint32 v, Uint32 p) { return opaque_rgb565(v, p); });
            q = run;
            continue;
        }
        for (Uint16 *t = to + (q - in); q < end; ++q, ++t) {
            const Uint32 v = *q;
            const int a = int(v >> 24), p = *t;
            if (a == 0)
                break;
            *t = pack_rgb565(blend_channel(int(v & 0xFF), (p >> 11) << 3, a),
                             blend_channel(int(v >> 8 & 0xFF), (p >> 5 & 0x3F) << 2, a),
                             blend_channel(int(v >> 16 & 0xFF), (p & 0x1F) << 3, a));
        }
    }
}

// SDL's own blit of ARGB8888 onto RGB565, the same bytes: the alpha cut to
// five bits; at 31 the pixel is copied, below it the three channels are
// spread over one word (green high, red and blue low) and blended at once.
// An alpha below 8 leaves the pixel as it is.
constexpr Uint32 ALPHA_COPIED = 0xF8000000u;

inline Uint16 argb_copied_rgb565(Uint32 s) { return Uint16((s >> 8 & 0xF800) + (s >> 5 & 0x07E0) + (s >> 3 & 0x1F)); }

inline Uint16 argb_blended_rgb565(Uint32 s, Uint32 p)
{
    const Uint32 a = s >> 27;
    const Uint32 spread = ((s & 0xFC00) << 11) + (s >> 8 & 0xF800) + (s >> 3 & 0x1F);
    Uint32 d = (p | p << 16) & 0x07E0F81Fu;
    d = (d + ((spread - d) * a >> 5)) & 0x07E0F81Fu;
    return Uint16(d | d >> 16);
}

// Runs of one kind, each in its own plain loop the compiler vectorizes.
void argb_row_rgb565(const Uint32 *__restrict in, Uint16 *__restrict to, int w)
{
    const Uint32 *const end = in + w;
    for (const Uint32 *q = in; (q = past_transparent(q, end)) < end;) {
        const Uint32 *run = q;
        if (*q >= ALPHA_COPIED) {
            while (end - run >= 4 && (run[0] & run[1] & run[2] & run[3]) >= ALPHA_COPIED)
                run += 4;
            while (run < end && *run >= ALPHA_COPIED)
                ++run;
            run_onto_rgb565(q, to + (q - in), int(run - q), [](Uint32 v, Uint32) { return argb_copied_rgb565(v); });
        } else {
            while (run < end && *run >= ALPHA_ONE && *run < ALPHA_COPIED)
                ++run;
            run_onto_rgb565(q, to + (q - in), int(run - q), [](Uint32 v, Uint32 p) { return argb_blended_rgb565(v, p); });
        }
        q = run;
    }
}

// One axis of SDL_UpperBlit's clipping: the place `at` and length `n` cut to
// [lo, lo + size), `from` moved past what is cut off at the start.
inline void clip_axis(int &at, int &n, int &from, int lo, int size)
{
    if (lo > at) {
        n -= lo - at;
        from += lo - at;
        at = lo;
    }
    if (at + n > lo + size)
        n = lo + size - at;
}

// The picture drawn onto the target as SDL_UpperBlit draws it there, pixel
// for pixel: a picture with its own alpha, ARGB8888 (display_format_alpha) or
// RGBA8888 (SDL_image's), onto RGB24 (the players' cache) or RGB565 (the
// screen), and one without, RGB24, copied onto RGB565. False for any other
// pair, which SDL blits. A surface alpha counts for nothing where the pixels
// have their own, in SDL as here.
bool blend_picture(int x, int y, SDL_Surface *surface, SDL_Surface *target)
{
    if (!surface || !target || !surface->pixels || !target->pixels || surface->locked || target->locked ||
        (target->flags & SDL_RLEACCEL) || SDL_MUSTLOCK(surface) || SDL_MUSTLOCK(target))
        return false;
    const Layout from = layout_of(surface->format);
    const bool onto_rgb24 = layout_of(target->format) == Layout::RGB24;
    const bool onto_rgb565 = is_rgb565(target->format);
    // A picture with its own alpha blends; one without, RGB24, is copied,
    // as SDL copies it under a surface alpha of 255 too.
    const Uint32 how = surface->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY | SDL_RLEACCEL);
    const bool copied = how == 0 || (how == SDL_SRCALPHA && surface->format->alpha == SDL_ALPHA_OPAQUE);
    const bool blended = (from == Layout::ARGB32 || from == Layout::RGBA32) && how == SDL_SRCALPHA;
    if (!(blended && (onto_rgb24 || onto_rgb565)) && !(from == Layout::RGB24 && copied && onto_rgb565))
        return false;
    // The place as SDL_Rect holds it.
    x = Sint16(x);
    y = Sint16(y);
    // SDL_UpperBlit's clipping to the target's clip rectangle.
    const SDL_Rect &clip = target->clip_rect;
    int sx = 0, sy = 0, w = surface->w, h = surface->h;
    clip_axis(x, w, sx, clip.x, clip.w);
    clip_axis(y, h, sy, clip.y, clip.h);
    if (w <= 0 || h <= 0)
        return true;
    for (int row = 0; row < h; ++row) {
        const Uint8 *row_start = static_cast<const Uint8 *>(surface->pixels) + size_t(sy + row) * surface->pitch +
                                 size_t(sx) * surface->format->BytesPerPixel;
        const Uint32 *in = reinterpret_cast<const Uint32 *>(row_start);
        Uint8 *out = static_cast<Uint8 *>(target->pixels) + size_t(y + row) * target->pitch +
                     size_t(x) * target->format->BytesPerPixel;
        if (from == Layout::RGB24)
            rgb24_row_rgb565(row_start, reinterpret_cast<Uint16 *>(out), w);
        else if (from == Layout::ARGB32 && onto_rgb565)
            argb_row_rgb565(in, reinterpret_cast<Uint16 *>(out), w);
        else if (onto_rgb565)
            blend_row_rgb565(in, reinterpret_cast<Uint16 *>(out), w);
        else if (from == Layout::ARGB32)
            blend_row_rgb24<16>(in, out, w);
        else
            blend_row_rgb24<0>(in, out, w);
    }
    return true;
}

}  // namespace

void sdl_draw_pic(int x, int y, SDL_Surface *surface, SDL_Surface *target)
{
    if (blend_picture(x, y, surface, target))
        return;
    SDL_Rect place;
    place.x = static_cast<Sint16>(x);
    place.y = static_cast<Sint16>(y);
    place.w = 0;
    place.h = 0;
    SDL_UpperBlit(surface, nullptr, target, &place);
}

void sdl_draw_subpic(SDL_Surface *surface, SDL_Rect *source, SDL_Surface *target, SDL_Rect *place)
{
    SDL_UpperBlit(surface, source, target, place);
}

// ---- Player kit ----

void init_rect(SDL_Rect *rect, int x, int y, int w, int h)
{
    init_rect_pos(rect, x, y);
    if (w >= 0)
        rect->w = static_cast<Uint16>(w);
    if (h >= 0)
        rect->h = static_cast<Uint16>(h);
}

void init_rect_pos(SDL_Rect *rect, int x, int y)
{
    rect->x = static_cast<Sint16>(x);
    rect->y = static_cast<Sint16>(y);
}

int blitSurface(SDL_Surface *source, SDL_Rect *source_rect, SDL_Surface *target, SDL_Rect *target_rect)
{
    return SDL_UpperBlit(source, source_rect, target, target_rect);
}

SDL_Surface *create_surface(int w, int h, int depth, int rgb, int alpha)
{
    Uint32 alpha_mask = alpha < 0 || depth < 25 ? 0 : 0xFF000000;
    SDL_Surface *s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, 0x000000FF, 0x0000FF00, 0x00FF0000, alpha_mask);
    if (s && rgb >= 0) {
        Uint8 a = alpha < 0 ? SDL_ALPHA_OPAQUE : static_cast<Uint8>(alpha);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, a));
    }
    return s;
}
