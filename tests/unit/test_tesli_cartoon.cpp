// The page transitions and the timer on a clock of the test's own: SDL_Flip,
// SDL_GetTicks and SDL_Delay are defined here, so every flip is recorded as a
// frame and takes 3 ms, and a delay only moves the clock.
#include "tesli/sdl_cartoon.h"
#include "tesli/sdl_image.h"
#include "tesli/sdl_timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

namespace {

Uint32 fake_now = 0;
std::vector<std::vector<Uint32>> frames;
std::vector<std::vector<Uint32>> any_frames;  // the same flips, read at any depth
std::vector<Uint32> delays;

constexpr int SW = 48, SH = 32, W = 10, H = 8;
const SDL_Rect REGION = {8, 4, 30, 20};  // right edge 38, bottom 24

std::vector<Uint32> pixels(SDL_Surface *s)
{
    std::vector<Uint32> p(size_t(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            p[size_t(y) * s->w + x] = static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x];
    return p;
}

std::vector<Uint32> pixels_any(SDL_Surface *s)
{
    std::vector<Uint32> p;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8 *at = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            p.push_back(s->format->BytesPerPixel == 2 ? *reinterpret_cast<const Uint16 *>(at)
                                                      : *reinterpret_cast<const Uint32 *>(at));
        }
    return p;
}

Uint32 background(int x, int y) { return 0x00100000u | Uint32(y) << 8 | Uint32(x); }
Uint32 picture(int x, int y) { return 0x00C00000u | Uint32(y) << 8 | Uint32(x); }

SDL_Surface *surface(int w, int h, Uint32 (*color)(int, int))
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x] = color(x, y);
    return s;
}

// The same picture on `bpp` bits (32, or 16 as 5-6-5).
SDL_Surface *surface_of_depth(int bpp, int w, int h, Uint32 (*color)(int, int))
{
    SDL_Surface *s32 = surface(w, h, color);
    if (bpp == 32)
        return s32;
    SDL_Surface *s16 = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_BlitSurface(s32, nullptr, s16, nullptr);
    SDL_FreeSurface(s32);
    return s16;
}

// The screen as it should look: the background with the picture's part
// (sx, sy, w, h) at (x, y), cut to the screen.
struct Piece {
    int sx, sy, w, h, x, y;
};

std::vector<Uint32> expected(std::initializer_list<Piece> pieces)
{
    std::vector<Uint32> p(size_t(SW) * SH);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x)
            p[size_t(y) * SW + x] = background(x, y);
    for (const Piece &c : pieces)
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i) {
                const int x = c.x + i, y = c.y + j;
                if (x >= 0 && y >= 0 && x < SW && y < SH)
                    p[size_t(y) * SW + x] = picture(c.sx + i, c.sy + j);
            }
    return p;
}

const std::vector<Uint32> SNAPSHOT = expected({});

std::vector<Uint32> whole_at(int x, int y) { return expected({{0, 0, W, H, x, y}}); }

using Play = std::function<void(SDL_Surface *, SDL_Surface *, int)>;

// Plays the transition on a fresh screen; the flips it made.
std::vector<std::vector<Uint32>> run(const Play &play, int fps)
{
    SDL_Surface *screen = surface(SW, SH, background), *image = surface(W, H, picture);
    frames.clear();
    delays.clear();
    play(screen, image, fps);
    EXPECT_EQ(pixels(screen), frames.empty() ? SNAPSHOT : frames.back()) << "the screen is the last flip";
    SDL_FreeSurface(image);
    SDL_FreeSurface(screen);
    return frames;
}

struct Effect {
    const char *name;
    Play paced, unpaced;
    std::vector<Uint32> first, last;
    int ending_flips;         // flips after the frames
    std::vector<Uint32> end;  // the screen after the ending
};

std::vector<Effect> effects()
{
    const SDL_Rect g = REGION;
    const SDL_Rect at = {8, 4, W, H};
    std::vector<Effect> e;
    e.push_back({"push page", [=](auto s, auto i, int f) { sdl_cartoon_push_page(s, i, at, f); },
                 [=](auto s, auto i, int f) { sdl_cartoon_push_page2(s, i, at, f); }, whole_at(8, 4), SNAPSHOT, 1, SNAPSHOT});
    e.push_back({"pop page", [=](auto s, auto i, int f) { sdl_cartoon_pop_page(s, i, at, f); },
                 [=](auto s, auto i, int f) { sdl_cartoon_pop_page2(s, i, at, f); }, SNAPSHOT, whole_at(8, 4), 1, whole_at(8, 4)});
    const int drawer_at[5][2] = {{}, {8, 4}, {28, 4}, {8, 4}, {8, 16}};
    const int drawer_out_at[5][2] = {{}, {28, 4}, {8, 4}, {8, 16}, {8, 4}};
    for (int d = 1; d <= 4; ++d) {
        e.push_back({"drawer in", [=](auto s, auto i, int f) { sdl_cartoon_drawer_in(s, i, g, f, d); },
                     [=](auto s, auto i, int f) { sdl_cartoon_drawer_in2(s, i, g, f, d); },
                     whole_at(drawer_at[d][0], drawer_at[d][1]), SNAPSHOT, 1, SNAPSHOT});
        e.push_back({"drawer out", [=](auto s, auto i, int f) { sdl_cartoon_drawer_out(s, i, g, f, d); },
                     [=](auto s, auto i, int f) { sdl_cartoon_drawer_out2(s, i, g, f, d); }, SNAPSHOT,
                     whole_at(drawer_out_at[d][0], drawer_out_at[d][1]), 1,
                     whole_at(drawer_out_at[d][0], drawer_out_at[d][1])});
    }
    // Doors: closed, the halves meet at the centre (23, 14) of the region.
    e.push_back({"close door 1", [=](auto s, auto i, int f) { sdl_cartoon_close_door(s, i, 6, g, f, 1); },
                 [=](auto s, auto i, int f) { sdl_cartoon_close_door2(s, i, 6, g, f, 1); }, SNAPSHOT, whole_at(18, 6), 0, whole_at(18, 6)});
    e.push_back({"close door 2", [=](auto s, auto i, int f) { sdl_cartoon_close_door(s, i, 6, g, f, 2); },
                 [=](auto s, auto i, int f) { sdl_cartoon_close_door2(s, i, 6, g, f, 2); }, SNAPSHOT, whole_at(6, 10), 0, whole_at(6, 10)});
    const SDL_Rect centred = {18, 10, W, H};
    e.push_back({"open door 1", [=](auto s, auto i, int f) { sdl_cartoon_open_door(s, i, centred, g, f, 1); },
                 [=](auto s, auto i, int f) { sdl_cartoon_open_door2(s, i, centred, g, f, 1); }, whole_at(18, 10), SNAPSHOT, 1, SNAPSHOT});
    e.push_back({"open door 2", [=](auto s, auto i, int f) { sdl_cartoon_open_door(s, i, centred, g, f, 2); },
                 [=](auto s, auto i, int f) { sdl_cartoon_open_door2(s, i, centred, g, f, 2); }, whole_at(18, 10), SNAPSHOT, 1, SNAPSHOT});
    // Change page from the edge it leaves through.
    const SDL_Rect starts[5] = {{}, {8, 6, W, H}, {28, 6, W, H}, {8, 4, W, H}, {8, 16, W, H}};
    for (int d = 1; d <= 4; ++d) {
        const SDL_Rect s0 = starts[d];
        e.push_back({"change page", [=](auto s, auto i, int f) { sdl_cartoon_change_page(s, i, s0, g, f, d); },
                     [=](auto s, auto i, int f) { sdl_cartoon_change_page2(s, i, s0, g, f, d); },
                     whole_at(s0.x, s0.y), SNAPSHOT, 1, SNAPSHOT});
    }
    return e;
}

}  // namespace

// The other page of a page-flipped screen (SDL_DOUBLEBUF): a flip shows the
// page drawn on and hands the one shown before back for drawing.
void *other_page = nullptr;

extern "C" int SDL_Flip(SDL_Surface *screen)
{
    any_frames.push_back(pixels_any(screen));
    if (screen->format->BytesPerPixel == 4)
        frames.push_back(pixels(screen));
    if (screen->flags & SDL_DOUBLEBUF)
        std::swap(screen->pixels, other_page);
    fake_now += 3;
    return 0;
}

extern "C" Uint32 SDL_GetTicks(void) { return fake_now; }

extern "C" void SDL_Delay(Uint32 ms)
{
    delays.push_back(ms);
    fake_now += ms;
}

TEST(TesliCartoon, FramesOfEveryEffectAndDirection)
{
    int n = 0;
    for (const Effect &e : effects()) {
        SCOPED_TRACE(testing::Message() << e.name << " (entry " << n++ << ")");
        for (const Play *play : {&e.paced, &e.unpaced}) {
            for (int fps : {1, 4, 20}) {
                SCOPED_TRACE(fps);
                const auto shown = run(*play, fps);
                ASSERT_EQ(shown.size(), size_t(fps + 1 + e.ending_flips));
                EXPECT_TRUE(shown.front() == e.first) << "first frame";
                EXPECT_TRUE(shown[size_t(fps)] == e.last) << "last frame";
                EXPECT_TRUE(shown.back() == e.end) << "after the ending";
            }
            // No frames at all: only the ending, over the untouched screen.
            for (int fps : {0, -3}) {
                const auto shown = run(*play, fps);
                EXPECT_EQ(shown.size(), size_t(e.ending_flips)) << fps;
                const std::vector<Uint32> end = std::string(e.name) == "pop page" ? whole_at(8, 4) : SNAPSHOT;
                if (!shown.empty()) {
                    EXPECT_TRUE(shown.back() == end) << fps;
                }
            }
        }
    }
}

TEST(TesliCartoon, MovingPicturesLeaveNothingBehind)
{
    // Change page from the region's left edge: D = W, the picture moves left
    // by W x t and is cut at the edge from the second frame on.
    const SDL_Rect start = {8, 6, W, H};
    const auto shown = run([&](auto s, auto i, int f) { sdl_cartoon_change_page2(s, i, start, REGION, f, 1); }, 4);
    ASSERT_EQ(shown.size(), 6u);
    for (int f = 0; f <= 4; ++f) {
        const int l = int(float(W) * (1 - float(f) / 4));
        EXPECT_TRUE(shown[size_t(f)] == expected({{W - l, 0, l, H, 8, 6}})) << "frame " << f;
    }
    // Close door, direction 1: p = 15 - o, the halves cut until p reaches 5.
    const auto doors = run([&](auto s, auto i, int f) { sdl_cartoon_close_door2(s, i, 6, REGION, f, 1); }, 4);
    ASSERT_EQ(doors.size(), 5u);
    for (int f = 0; f <= 4; ++f) {
        const int o = int(15.0f * (1 - float(f) / 4)), p = 15 - o;
        const auto want = p >= 5 ? expected({{0, 0, 5, H, 18 - o, 6}, {5, 0, 5, H, 23 + o, 6}})
                                 : expected({{5 - p, 0, p, H, 8, 6}, {5, 0, p, H, 23 + o, 6}});
        EXPECT_TRUE(doors[size_t(f)] == want) << "frame " << f;
    }
    // Drawer out from the left, every frame.
    const auto drawer = run([&](auto s, auto i, int f) { sdl_cartoon_drawer_out2(s, i, REGION, f, 2); }, 7);
    for (int f = 0; f <= 7; ++f) {
        const int v = W - int(float(W) * (1 - float(f) / 7));
        EXPECT_TRUE(drawer[size_t(f)] == expected({{W - v, 0, v, H, 8, 4}})) << "frame " << f;
    }
}

// Every frame of push and pop against SDL_gfx's own scaling of the picture
// (sdl_image_zoom) by z, placed at the centre of image_rect.
TEST(TesliCartoon, PushAndPopFramesAreTheScaledPicture)
{
    for (int bpp : {32, 16}) {
        for (auto [w, h, fps] : {std::tuple{10, 8, 4}, {37, 23, 7}, {30, 29, 60}}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << w << " x " << h << ", F " << fps);
            auto make = [bpp](int sw, int sh, Uint32 (*color)(int, int)) { return surface_of_depth(bpp, sw, sh, color); };
            SDL_Surface *screen = make(SW, SH, background), *image = make(w, h, picture);
            SDL_Surface *snapshot = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
            const SDL_Rect at = {3, 2, Uint16(w), Uint16(h)};
            auto oracle = [&](float z) {
                SDL_Surface *want = SDL_ConvertSurface(snapshot, snapshot->format, SDL_SWSURFACE);
                if (z > 0) {
                    SDL_Surface *scaled = sdl_image_zoom(image, z);
                    SDL_Rect to = {Sint16(at.x + (1 - z) * at.w * 0.5), Sint16(at.y + (1 - z) * at.h * 0.5), 0, 0};
                    SDL_BlitSurface(scaled, nullptr, want, &to);
                    SDL_FreeSurface(scaled);
                }
                std::vector<Uint32> p = pixels_any(want);
                SDL_FreeSurface(want);
                return p;
            };
            for (bool push : {true, false}) {
                frames.clear();
                any_frames.clear();
                SDL_BlitSurface(snapshot, nullptr, screen, nullptr);
                (push ? sdl_cartoon_push_page2 : sdl_cartoon_pop_page2)(screen, image, at, fps);
                ASSERT_EQ(any_frames.size(), size_t(fps + 2));
                for (int f = 0; f <= fps; ++f) {
                    const float t = float(f) / float(fps);
                    EXPECT_TRUE(any_frames[size_t(f)] == oracle(push ? 1 - t : t)) << (push ? "push" : "pop") << ", frame " << f;
                }
            }
            SDL_FreeSurface(snapshot);
            SDL_FreeSurface(image);
            SDL_FreeSurface(screen);
        }
    }
}

TEST(TesliCartoon, PacedFramesLastTheirShareOfASecond)
{
    for (int fps : {20, 7, 1}) {
        SCOPED_TRACE(fps);
        const Uint32 start = fake_now;
        run([](auto s, auto i, int f) { sdl_cartoon_drawer_in(s, i, REGION, f, 1); }, fps);
        // Each of the F + 1 frames: 1000 / F ms, the 3 ms of its flip included.
        EXPECT_EQ(fake_now - start, Uint32((fps + 1) * (1000 / fps) + 3));
        EXPECT_EQ(delays, std::vector<Uint32>(size_t(fps + 1), Uint32(1000 / fps - 3)));
        run([](auto s, auto i, int f) { sdl_cartoon_drawer_in2(s, i, REGION, f, 1); }, fps);
        EXPECT_TRUE(delays.empty()) << "the unpaced form never waits";
    }
}

TEST(TesliTimer, PausedTimeDoesNotCount)
{
    sdl_timer_t *t = sdl_create_timer();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sdl_timer_get_ticks(t), 0);
    fake_now = 1000;
    sdl_start_timer(t);
    fake_now = 1500;
    sdl_pause_timer(t);
    fake_now = 4000;
    EXPECT_EQ(sdl_timer_get_ticks(t), 500);
    sdl_timer_unpause(t);
    fake_now = 4200;
    EXPECT_EQ(sdl_timer_get_ticks(t), 700);
    EXPECT_EQ(sdl_timer_is_started(t), 1);
    EXPECT_EQ(sdl_timer_is_paused(t), 0);
    sdl_stop_timer(t);
    EXPECT_EQ(sdl_timer_is_paused(t), 1);
    EXPECT_EQ(sdl_timer_get_ticks(t), 0);
    // Unpausing a stopped timer leaves it stopped.
    sdl_timer_unpause(t);
    EXPECT_EQ(sdl_timer_get_ticks(t), 0);
    sdl_free_timer(t);
}

namespace {

enum class Look { opaque, keyed, translucent };

// The test picture, opaque, with every third pixel keyed out, or at half
// alpha pixel by pixel.
SDL_Surface *picture_of(Look look)
{
    SDL_Surface *opaque = surface(W, H, picture);
    if (look == Look::opaque)
        return opaque;
    if (look == Look::keyed) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; x += 3)
                static_cast<Uint32 *>(opaque->pixels)[y * opaque->pitch / 4 + (x + y) % W] = 0x00FF00FF;
        SDL_SetColorKey(opaque, SDL_SRCCOLORKEY, 0x00FF00FF);
        return opaque;
    }
    SDL_Surface *alpha = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            static_cast<Uint32 *>(alpha->pixels)[y * alpha->pitch / 4 + x] = picture(x, y) | Uint32(40 + 20 * x) << 24;
    SDL_FreeSurface(opaque);
    return alpha;
}

// The frame as SDL draws it: the background, then each piece blitted.
std::vector<Uint32> blitted(SDL_Surface *image, std::initializer_list<Piece> pieces)
{
    SDL_Surface *want = surface(SW, SH, background);
    for (const Piece &c : pieces) {
        SDL_Rect part = {Sint16(c.sx), Sint16(c.sy), Uint16(c.w), Uint16(c.h)}, to = {Sint16(c.x), Sint16(c.y), 0, 0};
        SDL_BlitSurface(image, &part, want, &to);
    }
    std::vector<Uint32> p = pixels(want);
    SDL_FreeSurface(want);
    return p;
}

using Oracle = std::function<std::vector<Uint32>(SDL_Surface *, int f, int F)>;

struct Moving {
    const char *name;
    Play play;
    Oracle frame;
};

std::vector<Moving> moving()
{
    const SDL_Rect start = {8, 6, W, H};
    return {
        {"change page from the left edge", [=](auto s, auto i, int f) { sdl_cartoon_change_page2(s, i, start, REGION, f, 1); },
         [](SDL_Surface *image, int f, int F) {
             const int l = int(float(W) * (1 - float(f) / float(F)));
             return blitted(image, {{W - l, 0, l, H, 8, 6}});
         }},
        {"close door", [](auto s, auto i, int f) { sdl_cartoon_close_door2(s, i, 6, REGION, f, 1); },
         [](SDL_Surface *image, int f, int F) {
             const int o = int(15.0f * (1 - float(f) / float(F))), p = 15 - o;
             return p >= 5 ? blitted(image, {{0, 0, 5, H, 18 - o, 6}, {5, 0, 5, H, 23 + o, 6}})
                           : blitted(image, {{5 - p, 0, p, H, 8, 6}, {5, 0, p, H, 23 + o, 6}});
         }},
        {"drawer out from the left", [](auto s, auto i, int f) { sdl_cartoon_drawer_out(s, i, REGION, f, 2); },
         [](SDL_Surface *image, int f, int F) {
             const int v = W - int(float(W) * (1 - float(f) / float(F)));
             return blitted(image, {{W - v, 0, v, H, 8, 4}});
         }},
    };
}

}  // namespace

// On a page-flipped screen the page drawn on holds the frame before the
// previous one; through a keyed or translucent picture the snapshot shows.
// Either way every frame is the snapshot with this frame's parts over it.
TEST(TesliCartoon, EveryFrameIsTheSnapshotAndItsPartsOnFlippedPagesAndThroughTransparentPictures)
{
    for (bool flipped : {false, true}) {
        for (Look look : {Look::opaque, Look::keyed, Look::translucent}) {
            for (const Moving &m : moving()) {
                SCOPED_TRACE(testing::Message() << m.name << (flipped ? ", page-flipped" : ", one page") << ", look "
                                                << int(look));
                SDL_Surface *screen = surface(SW, SH, background), *image = picture_of(look);
                void *own_pixels = screen->pixels;
                if (flipped) {
                    // Both pages show the page below the transition.
                    screen->flags |= SDL_DOUBLEBUF;
                    other_page = std::malloc(size_t(screen->pitch) * SH);
                    std::memcpy(other_page, screen->pixels, size_t(screen->pitch) * SH);
                }
                frames.clear();
                const int F = 7;
                m.play(screen, image, F);
                ASSERT_GE(frames.size(), size_t(F + 1));
                for (int f = 0; f <= F; ++f)
                    EXPECT_TRUE(frames[size_t(f)] == m.frame(image, f, F)) << "frame " << f;
                if (flipped) {
                    // The page the surface was made with goes back to it.
                    if (screen->pixels != own_pixels)
                        std::swap(screen->pixels, other_page);
                    std::free(other_page);
                    other_page = nullptr;
                    screen->flags &= ~SDL_DOUBLEBUF;
                }
                SDL_FreeSurface(image);
                SDL_FreeSurface(screen);
            }
        }
    }
}

// The picture's rows are copied straight where they can be; through a colour
// key that no pixel has, SDL's own blit draws them. Every frame of every
// effect and direction is the same either way, on 16 and on 32 bits.
TEST(TesliCartoon, RowCopiesDrawTheFramesOfSdlsBlit)
{
    for (int bpp : {32, 16}) {
        auto make = [bpp](int w, int h, Uint32 (*color)(int, int)) { return surface_of_depth(bpp, w, h, color); };
        int n = 0;
        for (const Effect &e : effects()) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << e.name << " (entry " << n++ << ")");
            std::vector<std::vector<Uint32>> shown[2];
            for (bool keyed : {false, true}) {
                SDL_Surface *screen = make(SW, SH, background), *image = make(W, H, picture);
                if (keyed)
                    SDL_SetColorKey(image, SDL_SRCCOLORKEY, 0x0001);  // no pixel of the picture
                any_frames.clear();
                e.unpaced(screen, image, 7);
                shown[keyed] = any_frames;
                SDL_FreeSurface(image);
                SDL_FreeSurface(screen);
            }
            ASSERT_EQ(shown[0].size(), shown[1].size());
            for (size_t f = 0; f < shown[0].size(); ++f)
                EXPECT_TRUE(shown[0][f] == shown[1][f]) << "frame " << f;
        }
    }
}
