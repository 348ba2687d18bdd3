// The pen: outlines, dashed boxes and circles written pixel by pixel, and
// translucent rectangles blended by SDL.
//
// Every shape is clipped to the surface before its pixels are visited, with
// coordinates in 64 bits, so that any pen width, radius or position the
// caller passes costs at most the pixels of the surface and never overflows.
#include "tesli/sdl_shape.h"

#include <cmath>
#include <cstdint>

namespace {

int pen_width = 0;
Uint32 pen_color = 0;

using Coord = std::int64_t;

Coord lower(Coord a, Coord b) { return a < b ? a : b; }
Coord higher(Coord a, Coord b) { return a > b ? a : b; }

// Holds the surface's lock for the pixel writes of one shape.
class Pixels {
public:
    explicit Pixels(SDL_Surface *s) : s_(s), locked_(s && (!SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0)) {}
    ~Pixels()
    {
        if (locked_ && SDL_MUSTLOCK(s_))
            SDL_UnlockSurface(s_);
    }
    Pixels(const Pixels &) = delete;
    Pixels &operator=(const Pixels &) = delete;

    int w() const { return locked_ ? s_->w : 0; }
    int h() const { return locked_ ? s_->h : 0; }

    // The pen colour at (x, y); a pixel outside the surface is skipped.
    void put(Coord x, Coord y) const
    {
        if (x < 0 || y < 0 || x >= w() || y >= h())
            return;
        Uint8 *p = static_cast<Uint8 *>(s_->pixels) + y * s_->pitch + x * s_->format->BytesPerPixel;
        switch (s_->format->BytesPerPixel) {
        case 1:
            *p = Uint8(pen_color);
            break;
        case 2:
            *reinterpret_cast<Uint16 *>(p) = Uint16(pen_color);
            break;
        case 3:
            p[0] = Uint8(pen_color);
            p[1] = Uint8(pen_color >> 8);
            p[2] = Uint8(pen_color >> 16);
            break;
        case 4:
            *reinterpret_cast<Uint32 *>(p) = pen_color;
            break;
        }
    }

    // Columns x0 <= x < x1 of rows y0 <= y < y1, the part on the surface.
    void box(Coord x0, Coord y0, Coord x1, Coord y1) const
    {
        x0 = higher(x0, 0), y0 = higher(y0, 0), x1 = lower(x1, w()), y1 = lower(y1, h());
        for (Coord y = y0; y < y1; ++y)
            for (Coord x = x0; x < x1; ++x)
                put(x, y);
    }

private:
    SDL_Surface *s_;
    bool locked_;
};

// One single-pixel Bresenham circle of radius r (at most kLargestRing).
void circle(const Pixels &px, Coord xc, Coord yc, int r)
{
    const auto plot8 = [&](Coord x, Coord y) {
        px.put(xc + x, yc + y);
        px.put(xc - x, yc + y);
        px.put(xc + x, yc - y);
        px.put(xc - x, yc - y);
        px.put(xc + y, yc + x);
        px.put(xc - y, yc + x);
        px.put(xc + y, yc - x);
        px.put(xc - y, yc - x);
    };
    int x = 0, y = r, d = 3 - 2 * r;
    while (y > x) {
        plot8(x, y);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    if (x == y)
        plot8(x, x);
}

// Rings larger than this are not drawn: SDL's surfaces are at most 65535
// pixels on a side, so such a ring crosses a surface only from a centre far
// outside it, and its walk would take billions of steps.
constexpr Coord kLargestRing = Coord(1) << 17;

// The radii whose rings can touch the surface from (xc, yc): every point of
// a ring of radius r lies within one pixel of the distance r.
struct Rings {
    Coord nearest, farthest;
};

Rings rings_on(const Pixels &px, Coord xc, Coord yc)
{
    // The distance along one axis to the nearest and to the farthest pixel.
    const auto gap = [](Coord c, Coord size) { return c < 0 ? -c : c >= size ? c - size + 1 : 0; };
    const auto reach = [](Coord c, Coord size) { return higher(c < 0 ? -c : c, c > size - 1 ? c - (size - 1) : size - 1 - c); };
    const double gx = double(gap(xc, px.w())), gy = double(gap(yc, px.h()));
    const double fx = double(reach(xc, px.w())), fy = double(reach(yc, px.h()));
    return {Coord(std::sqrt(gx * gx + gy * gy)) - 2, Coord(std::sqrt(fx * fx + fy * fy)) + 2};
}

SDL_Surface *rgba_surface(int w, int h)
{
    // SDL 1.2 keeps the row length in 16 bits: 4 x 16383 bytes at most.
    if (w < 1 || h < 1 || w > 16383 || h > 16383)
        return nullptr;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF);
}

SDL_Surface *filled_surface(int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    SDL_Surface *s = rgba_surface(w, h);
    if (s)
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
    return s;
}

}  // namespace

TESLI_EXPORT void sdl_set_pen(SDL_Color *color, int w, SDL_Surface *screen)
{
    if (color && screen)
        pen_color = SDL_MapRGB(screen->format, color->r, color->g, color->b);
    pen_width = w;
}

TESLI_EXPORT int sdl_get_pen_width(void) { return pen_width; }

TESLI_EXPORT void sdl_draw_rect(SDL_Surface *screen, SDL_Rect *rect)
{
    if (!rect || pen_width <= 0)
        return;
    const Pixels px(screen);
    const Coord x = rect->x, y = rect->y, w = rect->w, h = rect->h, pw = pen_width;
    px.box(x, y, x + w, y + pw);
    px.box(x, y + h - pw, x + w, y + h);
    px.box(x, y, x + pw, y + h);
    px.box(x + w - pw, y, x + w, y + h);
}

TESLI_EXPORT void sdl_draw_rect_solid(SDL_Surface *screen, SDL_Rect *rect)
{
    if (!screen || !rect)
        return;
    SDL_Rect r = *rect;
    SDL_FillRect(screen, &r, pen_color);
}

TESLI_EXPORT void sdl_draw_rect_dashed(SDL_Surface *screen, SDL_Rect *rect, int gap)
{
    if (!rect || gap < 1 || rect->w < gap || rect->h < gap || pen_width <= 0)
        return;
    const Pixels px(screen);
    const Coord x = rect->x, y = rect->y, w = rect->w, h = rect->h, pw = pen_width;
    const auto hole = [gap](Coord i) { return i != 0 && i % gap == 0; };
    // Only the offsets that fall on the surface are visited.
    for (Coord i = higher(0, -x); i < lower(w, px.w() - x); ++i)
        if (!hole(i)) {
            px.box(x + i, y, x + i + 1, y + pw);
            px.box(x + i, y + h, x + i + 1, y + h + pw);
        }
    for (Coord i = higher(0, -y); i < lower(h + pw, px.h() - y); ++i)
        if (!hole(i)) {
            px.box(x, y + i, x + pw, y + i + 1);
            px.box(x + w, y + i, x + w + pw, y + i + 1);
        }
}

TESLI_EXPORT void sdl_draw_circle(SDL_Surface *screen, int xc, int yc, int radius)
{
    const Pixels px(screen);
    if (px.w() == 0)
        return;
    const Rings on = rings_on(px, xc, yc);
    const Coord first = higher(radius, on.nearest), last = lower(lower(Coord(radius) + pen_width - 1, on.farthest), kLargestRing);
    for (Coord r = higher(first, 0); r <= last; ++r)
        circle(px, xc, yc, int(r));
}

TESLI_EXPORT void sdl_draw_circle_solid(SDL_Surface *screen, int xc, int yc, int radius)
{
    const Pixels px(screen);
    if (px.w() == 0)
        return;
    const Rings on = rings_on(px, xc, yc);
    const Coord last = higher(on.nearest, 1);
    for (Coord r = lower(lower(radius, on.farthest), kLargestRing); r >= last; --r)
        circle(px, xc, yc, int(r));
}

TESLI_EXPORT SDL_Surface *sdl_create_surface(int w, int h) { return filled_surface(w, h, 255, 255, 255, 0); }

TESLI_EXPORT SDL_Surface *sdl_create_surface_with_color(int w, int h, SDL_Color *color)
{
    if (!color)
        return nullptr;
    return filled_surface(w, h, color->r, color->g, color->b, 255);
}

TESLI_EXPORT SDL_Surface *sdl_draw_rect_alpha2(SDL_Surface *, SDL_Rect *rect, SDL_Color *color, int alpha)
{
    if (!rect || !color)
        return nullptr;
    return filled_surface(rect->w, rect->h, color->r, color->g, color->b, Uint8(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}

TESLI_EXPORT void sdl_draw_rect_alpha(SDL_Surface *screen, SDL_Rect *rect, SDL_Color *color, int alpha)
{
    SDL_Surface *box = sdl_draw_rect_alpha2(screen, rect, color, alpha);
    if (!box)
        return;
    SDL_Rect at = {rect->x, rect->y, 0, 0};
    SDL_BlitSurface(box, nullptr, screen, &at);
    SDL_FreeSurface(box);
}
