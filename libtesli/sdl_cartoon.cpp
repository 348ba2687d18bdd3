// The frame loop of every page transition, the effects' per-frame geometry
// and the paced forms.
//
// A frame shows the snapshot of the screen taken at the call with one or two
// parts of the picture over it. Instead of copying the whole snapshot back
// every frame, the loop restores only what the previous frame's parts covered
// and this frame's opaque parts will not cover again: the screen ends each
// frame exactly as snapshot + parts, at the cost of about one copy of the
// picture's area. On a page-flipped screen the surface drawn on holds the
// frame before the previous one, so there the whole snapshot goes back.
//
// Where the picture's or the snapshot's rows can go onto the screen as they
// stand (the same pixel format, nothing keyed or blended), they are copied
// with memcpy; SDL's blit costs several times more on narrow boxes.
#include "tesli/sdl_cartoon.h"

#include "cartoon.h"
#include "tesli/sdl_image.h"
#include "tesli/sdl_timer.h"

#include <SDL_rotozoom.h>

#include <cstdlib>
#include <cstring>

namespace tesli {
namespace {

// A rectangle by its edges, x0 <= x < x1.
struct Box {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// A piece of `src` (x, y, w, h) placed at (at_x, at_y) of the screen. A
// scaled part is the piece of `src` scaled to scaled_w x scaled_h.
struct Part {
    SDL_Surface *src;
    int x, y, w, h;
    int at_x, at_y;
    int scaled_w, scaled_h;

    int source_w() const { return scaled_w ? scaled_w : src->w; }
    int source_h() const { return scaled_h ? scaled_h : src->h; }
};

struct Frame {
    Part parts[2];
    int count = 0;
    SDL_Surface *owned = nullptr;  // a scaled picture, freed after the flip

    void add(SDL_Surface *src, int x, int y, int w, int h, int at_x, int at_y)
    {
        if (src && w > 0 && h > 0 && count < 2)
            parts[count++] = {src, x, y, w, h, at_x, at_y, 0, 0};
    }
    void add_whole(SDL_Surface *src, int at_x, int at_y)
    {
        if (src)
            add(src, 0, 0, src->w, src->h, at_x, at_y);
    }
};

// Clips a part the way SDL's blit does: to its source, then to the screen's
// clip rectangle. Gives the screen area it covers.
Box clip(Part &p, const SDL_Surface *screen)
{
    // A surface is at most 65535 pixels a side: a part placed farther away
    // (close door's `start` is any int) shows nothing.
    if (p.at_x < -65535 || p.at_x > 65535 || p.at_y < -65535 || p.at_y > 65535)
        return {0, 0, 0, 0};
    if (p.x < 0) {
        p.w += p.x;
        p.at_x -= p.x;
        p.x = 0;
    }
    if (p.y < 0) {
        p.h += p.y;
        p.at_y -= p.y;
        p.y = 0;
    }
    if (p.w > p.source_w() - p.x)
        p.w = p.source_w() - p.x;
    if (p.h > p.source_h() - p.y)
        p.h = p.source_h() - p.y;
    const SDL_Rect &c = screen->clip_rect;
    if (c.x > p.at_x) {
        const int d = c.x - p.at_x;
        p.w -= d;
        p.x += d;
        p.at_x += d;
    }
    if (c.y > p.at_y) {
        const int d = c.y - p.at_y;
        p.h -= d;
        p.y += d;
        p.at_y += d;
    }
    if (p.at_x + p.w > c.x + c.w)
        p.w = c.x + c.w - p.at_x;
    if (p.at_y + p.h > c.y + c.h)
        p.h = c.y + c.h - p.at_y;
    if (p.w <= 0 || p.h <= 0)
        return {0, 0, 0, 0};
    return {p.at_x, p.at_y, p.at_x + p.w, p.at_y + p.h};
}

// a without b: at most four boxes.
int subtract(const Box &a, const Box &b, Box out[4])
{
    const Box cut = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                     a.y1 < b.y1 ? a.y1 : b.y1};
    if (cut.empty()) {
        out[0] = a;
        return 1;
    }
    int n = 0;
    const Box pieces[4] = {{a.x0, a.y0, a.x1, cut.y0},
                           {a.x0, cut.y1, a.x1, a.y1},
                           {a.x0, cut.y0, cut.x0, cut.y1},
                           {cut.x1, cut.y0, a.x1, cut.y1}};
    for (const Box &piece : pieces)
        if (!piece.empty())
            out[n++] = piece;
    return n;
}

bool opaque(const SDL_Surface *s) { return !(s->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY)); }

// Whether rows of `from` land on `to` unchanged: the same format of 2 to 4
// bytes a pixel, without alpha channel, key or blending.
bool plain_copy(const SDL_Surface *from, const SDL_Surface *to)
{
    const SDL_PixelFormat *a = from->format, *b = to->format;
    return a->BytesPerPixel >= 2 && a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask &&
           a->Gmask == b->Gmask && a->Bmask == b->Bmask && a->Amask == 0 && b->Amask == 0 && opaque(from);
}

// Holds the locks of two surfaces for a direct copy.
class Locked {
public:
    Locked(SDL_Surface *a, SDL_Surface *b) : a_(lock(a)), b_(lock(b)) {}
    ~Locked()
    {
        unlock(a_);
        unlock(b_);
    }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
    bool ok() const { return a_ && b_; }

private:
    static SDL_Surface *lock(SDL_Surface *s) { return !SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0 ? s : nullptr; }
    static void unlock(SDL_Surface *s)
    {
        if (s && SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
    }
    SDL_Surface *a_, *b_;
};

// The part (x, y, w, h) of `from` to (at_x, at_y) of `to`, already clipped
// to both: row copies where the formats allow, else SDL's blit.
void copy(SDL_Surface *from, int x, int y, int w, int h, SDL_Surface *to, int at_x, int at_y)
{
    if (w <= 0 || h <= 0)
        return;
    if (plain_copy(from, to)) {
        const Locked locked(from, to);
        if (locked.ok()) {
            const int bytes = from->format->BytesPerPixel;
            const Uint8 *src = static_cast<const Uint8 *>(from->pixels) + y * from->pitch + x * bytes;
            Uint8 *dst = static_cast<Uint8 *>(to->pixels) + at_y * to->pitch + at_x * bytes;
            for (int j = 0; j < h; ++j, src += from->pitch, dst += to->pitch)
                std::memcpy(dst, src, size_t(w) * bytes);
            return;
        }
    }
    SDL_Rect part = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_Rect at = {Sint16(at_x), Sint16(at_y), 0, 0};
    SDL_BlitSurface(from, &part, to, &at);
}

// The snapshot back within box b, cut to the screen's clip rectangle as a
// blit would be.
void copy_box(SDL_Surface *from, const Box &b, SDL_Surface *to)
{
    const SDL_Rect &c = to->clip_rect;
    const int x0 = b.x0 > c.x ? b.x0 : c.x, y0 = b.y0 > c.y ? b.y0 : c.y;
    const int x1 = b.x1 < c.x + c.w ? b.x1 : c.x + c.w, y1 = b.y1 < c.y + c.h ? b.y1 : c.y + c.h;
    copy(from, x0, y0, x1 - x0, y1 - y0, to, x0, y0);
}

// Puts back the snapshot under the previous frame's parts wherever this
// frame's opaque parts will not be drawn.
void restore(SDL_Surface *snapshot, SDL_Surface *screen, const Box (&before)[2], const Frame &frame,
             const Box (&now)[2])
{
    for (const Box &old : before) {
        if (old.empty())
            continue;
        Box pieces[16] = {old};
        int count = 1;
        for (int k = 0; k < frame.count; ++k) {
            if (now[k].empty() || !opaque(frame.parts[k].src))
                continue;
            Box next[16];
            int n = 0;
            for (int i = 0; i < count; ++i)
                n += subtract(pieces[i], now[k], next + n);
            for (int i = 0; i < n; ++i)
                pieces[i] = next[i];
            count = n;
        }
        for (int i = 0; i < count; ++i)
            copy_box(snapshot, pieces[i], screen);
    }
}

// A surface of the screen's own format, so that copying between them is a
// plain copy; none when memory runs out.
SDL_Surface *snapshot_of(SDL_Surface *screen)
{
    const SDL_PixelFormat *f = screen->format;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                          f->Bmask, f->Amask);
    if (!s)
        return nullptr;
    if (f->palette)
        SDL_SetColors(s, f->palette->colors, 0, f->palette->ncolors);
    SDL_SetAlpha(s, 0, 255);
    // A screen with per-surface alpha would blend into the copy.
    const Uint32 flags = screen->flags & SDL_SRCALPHA;
    const Uint8 alpha = screen->format->alpha;
    SDL_SetAlpha(screen, 0, alpha);
    SDL_BlitSurface(screen, nullptr, s, nullptr);
    SDL_SetAlpha(screen, flags, alpha);
    return s;
}

// Whether the picture can be scaled straight onto the screen: the same
// format of 2 or 4 bytes a pixel, drawn as a plain copy.
bool scales_onto(const SDL_Surface *image, const SDL_Surface *screen)
{
    const SDL_PixelFormat *a = image->format, *b = screen->format;
    const int bytes = a->BytesPerPixel;
    return (bytes == 2 || bytes == 4) && bytes == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
           a->Bmask == b->Bmask && a->Amask == 0 && !(image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA));
}

// The pixels of a scaled part, each taken from the source pixel that SDL_gfx's
// scaling without smoothing takes: column (x * step) >> 16 with step
// 65536 * W / scaled_w, kept within the picture (rows alike). The frames are
// those of sdl_image_zoom, without a new picture per frame.
template <class Pixel> void scale_rows(const Part &p, SDL_Surface *screen, const int *columns)
{
    const SDL_Surface *src = p.src;
    const long step_y = long(65536.0 * src->h / p.scaled_h);
    const long last_y = (long(src->h) << 16) - 1;
    for (int j = 0; j < p.h; ++j) {
        const long sy = long(p.y + j) * step_y;
        const Pixel *in = reinterpret_cast<const Pixel *>(static_cast<const Uint8 *>(src->pixels) +
                                                          ((sy < last_y ? sy : last_y) >> 16) * src->pitch);
        Pixel *out = reinterpret_cast<Pixel *>(static_cast<Uint8 *>(screen->pixels) + (p.at_y + j) * screen->pitch) + p.at_x;
        for (int i = 0; i < p.w; ++i)
            out[i] = in[columns[i]];
    }
}

// The source column of each column of the scaled part.
void scale_columns(const Part &p, int *columns)
{
    const long step_x = long(65536.0 * p.src->w / p.scaled_w);
    const long last_x = (long(p.src->w) << 16) - 1;
    long sx = long(p.x) * step_x;
    for (int i = 0; i < p.w; ++i, sx += step_x)
        columns[i] = int((sx < last_x ? sx : last_x) >> 16);
}

void draw(const Part &p, SDL_Surface *screen)
{
    if (!p.scaled_w) {
        copy(p.src, p.x, p.y, p.w, p.h, screen, p.at_x, p.at_y);
        return;
    }
    int *columns = static_cast<int *>(std::malloc(size_t(p.w) * sizeof(int)));
    if (!columns)
        return;
    scale_columns(p, columns);
    const Locked locked(screen, p.src);
    if (locked.ok()) {
        if (screen->format->BytesPerPixel == 4)
            scale_rows<Uint32>(p, screen, columns);
        else
            scale_rows<Uint16>(p, screen, columns);
    }
    std::free(columns);
}

// The highest frame rate: 1000 / F ms a frame must be at least 1.
constexpr int kHighestRate = 1000;

enum class Ending {
    restore,            // the snapshot back, flipped
    restore_and_place,  // the snapshot with the whole picture at `place`, flipped
    flip,               // the last frame flipped once more
    none,               // the last frame stays
};

// The frame loop: F + 1 frames at t = f / F (none when F is 0 or less),
// then the ending. `geometry(t, f, F)` gives a frame's parts.
template <class Geometry>
void play(SDL_Surface *screen, SDL_Surface *image, int fps, Pacing pacing, Ending ending, SDL_Rect place,
          Geometry geometry)
{
    if (!screen || !image)
        return;
    SDL_Surface *snapshot = snapshot_of(screen);
    if (!snapshot)
        return;
    sdl_timer_t *timer = sdl_create_timer();
    sdl_start_timer(timer);

    Box before[2] = {};
    // A frame of less than a millisecond cannot be paced: such a rate is
    // taken as no frames, as a negative one is.
    const bool frames = fps > 0 && fps <= kHighestRate;
    const bool flipped_pages = (screen->flags & SDL_DOUBLEBUF) != 0;
    for (int f = 0; frames && f <= fps; ++f) {
        sdl_start_timer(timer);
        const float t = float(f) / float(fps);
        Frame frame = geometry(t, f, fps);
        Box now[2] = {};
        for (int k = 0; k < frame.count; ++k)
            now[k] = clip(frame.parts[k], screen);
        if (flipped_pages)
            copy_box(snapshot, {0, 0, screen->w, screen->h}, screen);
        else
            restore(snapshot, screen, before, frame, now);
        for (int k = 0; k < frame.count; ++k)
            if (!now[k].empty())
                draw(frame.parts[k], screen);
        for (int k = 0; k < 2; ++k)
            before[k] = now[k];
        SDL_Flip(screen);
        if (frame.owned)
            SDL_FreeSurface(frame.owned);
        if (pacing == Pacing::paced) {
            const int frame_ms = 1000 / fps;
            const int spent = sdl_timer_get_ticks(timer);
            if (spent < frame_ms)
                SDL_Delay(Uint32(frame_ms - spent));
        }
    }

    switch (ending) {
    case Ending::restore:
    case Ending::restore_and_place:
        copy_box(snapshot, {0, 0, screen->w, screen->h}, screen);
        if (ending == Ending::restore_and_place) {
            SDL_Rect at = {place.x, place.y, 0, 0};
            SDL_BlitSurface(image, nullptr, screen, &at);
        }
        SDL_Flip(screen);
        break;
    case Ending::flip:
        SDL_Flip(screen);
        break;
    case Ending::none:
        break;
    }
    SDL_FreeSurface(snapshot);
    sdl_free_timer(timer);
}

// Push and pop: the picture scaled by z, centred in image_rect.
Frame zoomed(SDL_Surface *screen, SDL_Surface *image, SDL_Rect r, float z)
{
    Frame frame;
    if (z <= 0)
        return frame;  // nothing of the picture
    const int at_x = int(r.x + (1 - z) * r.w * 0.5), at_y = int(r.y + (1 - z) * r.h * 0.5);
    if (scales_onto(image, screen)) {
        int w = 0, h = 0;
        zoomSurfaceSize(image->w, image->h, z, z, &w, &h);
        frame.add(image, 0, 0, w, h, at_x, at_y);
        frame.parts[0].scaled_w = w;
        frame.parts[0].scaled_h = h;
        return frame;
    }
    frame.owned = sdl_image_zoom(image, z);
    frame.add_whole(frame.owned, at_x, at_y);
    return frame;
}

int right(const SDL_Rect &r) { return r.x + r.w; }
int bottom(const SDL_Rect &r) { return r.y + r.h; }

// int(n * (1 - t)), the float product truncated.
int remaining(int n, float t) { return int(float(n) * (1 - t)); }

// The doors move along x (direction 1) or y (2): their halves are spans of
// the picture along that axis, whole across it.
struct DoorAxis {
    bool vertical;

    int pos(const SDL_Rect &r) const { return vertical ? r.y : r.x; }
    int across(const SDL_Rect &r) const { return vertical ? r.x : r.y; }
    int size(const SDL_Rect &r) const { return vertical ? r.h : r.w; }
    int end(const SDL_Rect &r) const { return pos(r) + size(r); }
    int side(const SDL_Surface *image) const { return vertical ? image->h : image->w; }
    // The span [from, from + length) of the picture, placed at `at` along
    // the axis and `at_across` across it.
    void add(Frame &frame, SDL_Surface *image, int from, int length, int at, int at_across) const
    {
        if (vertical)
            frame.add(image, 0, from, image->w, length, at_across, at);
        else
            frame.add(image, from, 0, length, image->h, at, at_across);
    }
};

}  // namespace

void push_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect r, int fps, Pacing pacing)
{
    play(screen, image, fps, pacing, Ending::restore, r, [&](float t, int, int) { return zoomed(screen, image, r, 1 - t); });
}

void pop_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect r, int fps, Pacing pacing)
{
    play(screen, image, fps, pacing, Ending::restore_and_place, r, [&](float t, int, int) { return zoomed(screen, image, r, t); });
}

void drawer_in(SDL_Surface *screen, SDL_Surface *image, SDL_Rect g, int fps, int direction, Pacing pacing)
{
    play(screen, image, fps, pacing, Ending::flip, g, [&](float, int f, int n) {
        const int W = image->w, H = image->h;
        const int side = direction <= 2 ? W : H;
        const int v = side - int(float(side) * float(f) / float(n));
        Frame frame;
        switch (direction) {
        case 1:
            frame.add(image, W - v, 0, v, H, g.x, g.y);
            break;
        case 2:
            frame.add(image, 0, 0, v, H, right(g) - v, g.y);
            break;
        case 3:
            frame.add(image, 0, H - v, W, v, g.x, g.y);
            break;
        case 4:
            frame.add(image, 0, 0, W, v, g.x, bottom(g) - v);
            break;
        }
        return frame;
    });
}

void drawer_out(SDL_Surface *screen, SDL_Surface *image, SDL_Rect g, int fps, int direction, Pacing pacing)
{
    play(screen, image, fps, pacing, Ending::flip, g, [&](float t, int, int) {
        const int W = image->w, H = image->h;
        const int side = direction <= 2 ? W : H;
        const int v = side - remaining(side, t);
        Frame frame;
        switch (direction) {
        case 1:
            frame.add(image, 0, 0, v, H, right(g) - v, g.y);
            break;
        case 2:
            frame.add(image, W - v, 0, v, H, g.x, g.y);
            break;
        case 3:
            frame.add(image, 0, 0, W, v, g.x, bottom(g) - v);
            break;
        case 4:
            frame.add(image, 0, H - v, W, v, g.x, g.y);
            break;
        }
        return frame;
    });
}

void close_door(SDL_Surface *screen, SDL_Surface *image, int start, SDL_Rect g, int fps, int direction, Pacing pacing)
{
    play(screen, image, fps, pacing, Ending::none, g, [&](float t, int, int) {
        Frame frame;
        if (direction != 1 && direction != 2)
            return frame;
        const DoorAxis axis{direction == 2};
        const int h = axis.side(image) / 2, half = axis.size(g) / 2, c = axis.pos(g) + half;
        const int o = remaining(half, t), p = half - o;
        if (p >= h) {
            axis.add(frame, image, 0, h, c - h - o, start);
            axis.add(frame, image, h, h, c + o, start);
        } else {
            axis.add(frame, image, h - p, p, axis.pos(g), start);
            axis.add(frame, image, h, p, c + o, start);
        }
        return frame;
    });
}

void open_door(SDL_Surface *screen, SDL_Surface *image, SDL_Rect s, SDL_Rect g, int fps, int direction, Pacing pacing)
{
    play(screen, image, fps, pacing, Ending::flip, g, [&](float t, int, int) {
        Frame frame;
        if (direction != 1 && direction != 2)
            return frame;
        const DoorAxis axis{direction == 2};
        const int h = axis.side(image) / 2, across = axis.across(s);
        const int a = remaining(h + axis.pos(s) - axis.pos(g), t), b = remaining(axis.end(g) - h - axis.pos(s), t);
        if (a >= h) {
            axis.add(frame, image, 0, h, axis.pos(g) - h + a, across);
            axis.add(frame, image, h, h, axis.end(g) - b, across);
        } else {
            axis.add(frame, image, h - a, a, axis.pos(g), across);
            axis.add(frame, image, h, b, axis.end(g) - b, across);
        }
        return frame;
    });
}

void change_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect s, SDL_Rect g, int fps, int direction, Pacing pacing)
{
    play(screen, image, fps, pacing, Ending::restore, g, [&](float t, int, int) {
        const int W = image->w, H = image->h;
        Frame frame;
        // The picture's place, then its cut to the region along the motion.
        int x = s.x, y = s.y;
        switch (direction) {
        case 1:
            x = g.x + remaining(s.x + W - g.x, t) - W;
            break;
        case 2:
            x = right(g) - remaining(right(g) - s.x, t);
            break;
        case 3:
            y = g.y + remaining(s.y + H - g.y, t) - H;
            break;
        case 4:
            y = bottom(g) - remaining(bottom(g) - s.y, t);
            break;
        default:
            return frame;
        }
        if (direction <= 2) {
            const int from = x > g.x ? x : g.x, to = x + W < right(g) ? x + W : right(g);
            frame.add(image, from - x, 0, to - from, H, from, y);
        } else {
            const int from = y > g.y ? y : g.y, to = y + H < bottom(g) ? y + H : bottom(g);
            frame.add(image, 0, from - y, W, to - from, x, from);
        }
        return frame;
    });
}

}  // namespace tesli

TESLI_CARTOON_EXPORTS(, tesli::Pacing::paced)
