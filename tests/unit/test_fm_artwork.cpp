// The radio's pictures as the build draws them: every file the two radio
// programs load is there, loads with an alpha channel and has the size that
// the pages place it by.
#include "test_board.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

TEST(FmArtwork, EveryPictureLoadsWithAlphaAtItsSize)
{
    struct Picture {
        std::string name;
        int width, height;
    } pictures[] = {
        // Whole-screen layers and the menu rows of 27 pixels.
        {"fm_big.png", 480, 272}, {"list_bottom.png", 480, 272}, {"rev.png", 480, 27},
        // The scale fills the screen's foot from y 200; the pointer's x runs
        // 31 to 437, so it is at most 43 wide to stay on the screen.
        {"select_tiao.png", 480, 72}, {"select_kuang.png", 12, 40},
        // Digits at a pitch of 40 with the point 20 wide between them; the
        // frame drawn 14 left of its digit and 27 above the digits' row.
        {"point.png", 20, 52}, {"select_kuang2.png", 68, 86},
        // The search menu's box at (180, 116) with rows at 121 and 146.
        {"sub_bk.png", 120, 58}, {"sub_item.png", 120, 25},
        {"hp_note_bk.png", 200, 80}, {"AudioSpeaker.png", 16, 16},
        {"batzero_b.png", 32, 22}, {"batfull_b.png", 32, 22}, {"charge_b.png", 32, 22},
    };
    TestBoard board;
    board.put_artwork();
    auto check = [&](const std::string &name, int w, int h) {
        SCOPED_TRACE(name);
        SDL_Surface *s = IMG_Load(board.path("/usr/local/apps/fm/resource/fm/" + name).c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_NE(s->format->Amask, 0u);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        SDL_FreeSurface(s);
    };
    for (const Picture &p : pictures)
        check(p.name, p.width, p.height);
    for (int d = 0; d < 10; ++d)
        check(std::to_string(d) + ".png", 40, 52);
}
