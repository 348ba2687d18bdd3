// The pen: outlines, dashed boxes and circles written pixel by pixel, and
// translucent rectangles blended by SDL.
#include "tesli/sdl_shape.h"

namespace {

int pen_width = 0;
Uint32 pen_color = 0;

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

    // The pen colour at (x, y); a pixel outside the surface is skipped.
    void put(int x, int y) const
    {
        if (!locked_ || x < 0 || y < 0 || x >= s_->w || y >= s_->h)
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

private:
    SDL_Surface *s_;
    bool locked_;
};

// One single-pixel Bresenham circle of radius r.
void circle(const Pixels &px, int xc, int yc, int r)
{
    const auto plot8 = [&](int x, int y) {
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

SDL_Surface *rgba_surface(int w, int h)
{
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
    if (!rect)
        return;
    const Pixels px(screen);
    const int x = rect->x, y = rect->y, w = rect->w, h = rect->h, pw = pen_width;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < pw; ++j) {
            px.put(x + i, y + j);
            px.put(x + i, y + h - pw + j);
        }
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < pw; ++j) {
            px.put(x + j, y + i);
            px.put(x + w - pw + j, y + i);
        }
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
    if (!rect || gap < 1 || rect->w < gap || rect->h < gap)
        return;
    const Pixels px(screen);
    const int x = rect->x, y = rect->y, w = rect->w, h = rect->h, pw = pen_width;
    const auto hole = [gap](int i) { return i != 0 && i % gap == 0; };
    for (int i = 0; i < w; ++i)
        if (!hole(i))
            for (int j = 0; j < pw; ++j) {
                px.put(x + i, y + j);
                px.put(x + i, y + h + j);
            }
    for (int i = 0; i < h + pw; ++i)
        if (!hole(i))
            for (int j = 0; j < pw; ++j) {
                px.put(x + j, y + i);
                px.put(x + w + j, y + i);
            }
}

TESLI_EXPORT void sdl_draw_circle(SDL_Surface *screen, int xc, int yc, int radius)
{
    const Pixels px(screen);
    for (int r = radius; r < radius + pen_width; ++r)
        circle(px, xc, yc, r);
}

TESLI_EXPORT void sdl_draw_circle_solid(SDL_Surface *screen, int xc, int yc, int radius)
{
    const Pixels px(screen);
    for (int r = radius; r >= 1; --r)
        circle(px, xc, yc, r);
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
