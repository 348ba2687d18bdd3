// The pictures the build draws: every one the music player and the music
// settings load is there, loads, has an alpha channel (so that it lies over
// the background instead of covering it) and fits its place in the layouts.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "test_board.h"

namespace {

constexpr int ANY = -1;

struct Picture {
    const char *name;
    int width, height;
};

// Sizes the screens rely on: the battery gauge is cut from 32 x 22 pictures,
// the progress bar from 420 x 8 pieces, the menus' rows are 27 high.
const Picture PICTURES[] = {
    {"zhuangshi.png", 480, 272},     {"list_bottom.png", 480, 272}, {"rev.png", 480, 27},
    {"bottommp3.png", 480, ANY},     {"pdp.png", 420, 8},           {"pdu.png", 420, 8},
    {"charge_b.png", 32, 22},        {"batzero_b.png", 32, 22},     {"batfull_b.png", 32, 22},
    {"circle.png", ANY, ANY},        {"play.png", ANY, ANY},        {"pause.png", ANY, ANY},
    {"stop.png", ANY, ANY},          {"AudioSpeaker.png", ANY, ANY}, {"AudioAllCycle.png", ANY, ANY},
    {"shunxu.png", ANY, ANY},        {"AudioRadomPly.png", ANY, ANY}, {"AudioSingleCycle.png", ANY, ANY},
    {"danqu.png", ANY, ANY},
};

} // namespace

TEST(Artwork, EveryPictureLoadsWithAlphaAtItsSize)
{
    TestBoard board;
    board.put_artwork();
    std::map<std::string, SDL_Rect> size;
    for (const Picture &p : PICTURES) {
        SCOPED_TRACE(p.name);
        SDL_Surface *s = IMG_Load(board.path(std::string("/usr/local/apps/tunova/res/") + p.name).c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_NE(s->format->Amask, 0u);
        if (p.width != ANY) {
            EXPECT_EQ(s->w, p.width);
        }
        if (p.height != ANY) {
            EXPECT_EQ(s->h, p.height);
        }
        size[p.name] = SDL_Rect{0, 0, Uint16(s->w), Uint16(s->h)};
        SDL_FreeSurface(s);
    }

    // The play-mode icons are centred by the width of the first one.
    for (const char *mode : {"shunxu.png", "AudioRadomPly.png", "AudioSingleCycle.png", "danqu.png"}) {
        EXPECT_EQ(size[mode].w, size["AudioAllCycle.png"].w) << mode;
        EXPECT_EQ(size[mode].h, size["AudioAllCycle.png"].h) << mode;
    }
    // The bottom bar reaches from the play icon's row (236) to the foot of the
    // page; the knob, drawn at y 228, has its centre on the bar (rows 242..249).
    EXPECT_LE(272 - size["bottommp3.png"].h, 236);
    int knob_centre = 228 + size["circle.png"].h / 2;
    EXPECT_GE(knob_centre, 242);
    EXPECT_LE(knob_centre, 249);
}
