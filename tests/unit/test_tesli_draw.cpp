// The library's drawing on 16- and 32-bit surfaces, its pictures, the list
// widget, the linked list and the key dispatcher.
#include "tesli/linklist.h"
#include "tesli/sdl_font.h"
#include "tesli/sdl_image.h"
#include "tesli/sdl_key_event.h"
#include "tesli/sdl_list.h"
#include "tesli/sdl_shape.h"

#include "sdl_events.h"
#include "test_board.h"

#include <SDL_rotozoom.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;

// Makes a black surface, either 16-bit as 5-6-5 or 32-bit without alpha. The clearing matters
// because drawn() counts each pixel that isn't 0 as drawn. The caller frees the surface.
SDL_Surface *surface(int bpp, int w, int h)
{
    SDL_Surface *s = bpp == 16 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, 0);
    return s;
}

// Returns the raw stored value, not a colour: white reads 0xFFFF on 16 bits and 0xFFFFFF on 32.
// The pitch counts bytes, so the address is built on a byte pointer before the cast. There is no
// bounds check, so x and y must lie on the surface.
Uint32 pixel(SDL_Surface *s, int x, int y)
{
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    return s->format->BytesPerPixel == 2 ? *reinterpret_cast<const Uint16 *>(p) : *reinterpret_cast<const Uint32 *>(p);
}

// The pixels that are not black.
Points drawn(SDL_Surface *s)
{
    // A set makes the comparison independent of drawing order, and a pixel painted twice counts
    // once. Something painted in black would not show up here.
    Points p;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (pixel(s, x, y) != 0)
                p.insert({x, y});
    return p;
}

// Builds the expected points from a predicate tested only inside w x h. A shape hanging over an
// edge is therefore clipped without the predicate having to say so.
Points where(int w, int h, const std::function<bool(int, int)> &inside)
{
    Points p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inside(x, y))
                p.insert({x, y});
    return p;
}

// A picture drawn as rows of '#' and '.', centred at (cx, cy), cut to w x h.
Points picture(const std::vector<std::string> &rows, int cx, int cy, int w, int h)
{
    Points p;
    // Half the row count puts the middle character on (cx, cy): seven rows give r = 3. Centred at
    // (0, 15) on a 16 x 16 surface, columns 0 to 2 fall left of the edge and rows 4 to 6 below it,
    // and both are dropped.
    const int r = int(rows.size()) / 2;
    for (int j = 0; j < int(rows.size()); ++j)
        for (int i = 0; i < int(rows[j].size()); ++i) {
            const int x = cx + i - r, y = cy + j - r;
            if (rows[j][i] == '#' && x >= 0 && y >= 0 && x < w && y < h)
                p.insert({x, y});
        }
    return p;
}

SDL_Color WHITE = {255, 255, 255, 0};

}  // namespace

// Each case draws on a fresh surface at both depths, and the full set of non-black pixels must
// equal the wanted one. A stray pixel fails the test just as a missing one does.
TEST(TesliShapes, OutlinesCirclesAndDiscsClippedOn16And32Bits)
{
    const std::vector<std::string> circle3 = {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."};
    // The disc's rings of radius 3, 2 and 1 leave the centre and the four
    // diagonal neighbours out.
    const std::vector<std::string> disc3 = {"..###..", ".#####.", "##.#.##", "###.###", "##.#.##", ".#####.", "..###.."};
    struct Case {
        const char *what;
        std::function<void(SDL_Surface *)> draw;
        Points want;
    };
    const int S = 16;
    // An outline grows inwards from the rectangle. With pen 2 and {2, 3, 8, 6}, the bands are rows
    // 3-4 and 7-8 and columns 2-3 and 8-9. In the clipped cases only the two sides still on the
    // surface remain: {-3, -2, 8, 6} keeps rows 2-3 and columns 3-4.
    const std::vector<Case> cases = {
        {"outline, pen 2", [](SDL_Surface *s) { SDL_Rect r = {2, 3, 8, 6}; sdl_draw_rect(s, &r); },
         where(S, S, [](int x, int y) { return x >= 2 && x < 10 && y >= 3 && y < 9 && (y < 5 || y >= 7 || x < 4 || x >= 8); })},
        {"outline over the top-left edge", [](SDL_Surface *s) { SDL_Rect r = {-3, -2, 8, 6}; sdl_draw_rect(s, &r); },
         where(S, S, [](int x, int y) { return x < 5 && y < 4 && (y >= 2 || x >= 3); })},
        {"outline over the bottom-right edge", [](SDL_Surface *s) { SDL_Rect r = {12, 13, 8, 6}; sdl_draw_rect(s, &r); },
         where(S, S, [](int x, int y) { return x >= 12 && y >= 13 && (y < 15 || x < 14); })},
        {"solid", [](SDL_Surface *s) { SDL_Rect r = {14, 1, 5, 2}; sdl_draw_rect_solid(s, &r); },
         where(S, S, [](int x, int y) { return x >= 14 && y >= 1 && y < 3; })},
        {"dashed, gap 4", [](SDL_Surface *s) { SDL_Rect r = {1, 1, 10, 6}; sdl_set_pen(&WHITE, 1, s); sdl_draw_rect_dashed(s, &r, 4); },
         where(S, S, [](int x, int y) {
             // Offsets from the rectangle's corner. A dash breaks at each multiple of the gap
             // except 0, so the horizontal lines miss i = 4 and 8 and the vertical ones j = 4.
             const int i = x - 1, j = y - 1;
             const bool across = i >= 0 && i < 10 && (i == 0 || i % 4 != 0) && (j == 0 || j == 6);
             // The far lines stand at offsets 10 and 6, one past the last column and row of a 10 x
             // 6 rectangle. The horizontal runs end at i = 9, so the corner (10, 6) comes from
             // this vertical run, which includes j = 6.
             const bool down = j >= 0 && j < 7 && (j == 0 || j % 4 != 0) && (i == 0 || i == 10);
             return across || down;
         })},
        {"dashed, narrower than the gap", [](SDL_Surface *s) { SDL_Rect r = {1, 1, 3, 9}; sdl_draw_rect_dashed(s, &r, 4); }, {}},
        {"circle", [](SDL_Surface *s) { sdl_set_pen(&WHITE, 1, s); sdl_draw_circle(s, 7, 7, 3); }, picture(circle3, 7, 7, S, S)},
        {"circle at the corner", [](SDL_Surface *s) { sdl_set_pen(&WHITE, 1, s); sdl_draw_circle(s, 0, 15, 3); }, picture(circle3, 0, 15, S, S)},
        {"disc", [](SDL_Surface *s) { sdl_draw_circle_solid(s, 7, 7, 3); }, picture(disc3, 7, 7, S, S)},
        {"disc past the right edge", [](SDL_Surface *s) { sdl_draw_circle_solid(s, 15, 2, 3); }, picture(disc3, 15, 2, S, S)},
        {"disc of radius 0", [](SDL_Surface *s) { sdl_draw_circle_solid(s, 7, 7, 0); }, {}},
    };
    for (int bpp : {16, 32}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits: " << c.what);
            SDL_Surface *s = surface(bpp, S, S);
            // The pen outlasts a drawing call, as sdl_get_pen_width() shows by taking no surface.
            // Setting it here gives each case width 2 again after one that chose width 1.
            sdl_set_pen(&WHITE, 2, s);
            c.draw(s);
            EXPECT_EQ(drawn(s), c.want);
            // Two cases expect nothing drawn, and begin() of an empty set must not be
            // dereferenced. For the others one pixel is enough to check that the white pen came
            // out as white at this depth.
            if (!c.want.empty()) {
                EXPECT_EQ(pixel(s, c.want.begin()->first, c.want.begin()->second), bpp == 16 ? 0xFFFFu : 0xFFFFFFu);
            }
            SDL_FreeSurface(s);
        }
    }
    // A pen ring per width: radius 3 and 4.
    SDL_Surface *s = surface(32, S, S);
    sdl_set_pen(&WHITE, 2, s);
    EXPECT_EQ(sdl_get_pen_width(), 2);
    sdl_draw_circle(s, 7, 7, 3);
    // The second ring lies outside the first: (7, 4) is 3 above the centre, while (7, 3) and (11,
    // 7) are 4 away from it.
    EXPECT_TRUE(drawn(s).count({7, 3}) && drawn(s).count({7, 4}) && drawn(s).count({11, 7}));
    SDL_FreeSurface(s);
}

TEST(TesliShapes, TranslucentRectanglesAndNewSurfaces)
{
    SDL_Color red = {200, 0, 0, 0};
    for (int bpp : {16, 32}) {
        SCOPED_TRACE(bpp);
        SDL_Surface *s = surface(bpp, 20, 20);
        // The rectangle spans x 15 to 24 on a surface 20 wide, so the blend also has to be clipped
        // at the right edge.
        SDL_Rect r = {15, 5, 10, 4};
        sdl_draw_rect_alpha(s, &r, &red, 128);
        Uint8 R, G, B;
        SDL_GetRGB(pixel(s, 16, 6), s->format, &R, &G, &B);
        // 200 at alpha 128 of 255 over black is about 100. The tolerance of 8 covers 5-6-5, where
        // red has only 32 levels, about 8 apart.
        EXPECT_NEAR(R, 100, 8);
        EXPECT_EQ(G, 0);
        EXPECT_EQ(pixel(s, 14, 6), 0u);
        // Row 9 is the first below the rectangle (5 + 4), just as column 14 is the last before it.
        EXPECT_EQ(pixel(s, 16, 9), 0u);
        // The clipping must work on a copy: the visible width is 5, but the caller's w still reads
        // 10.
        EXPECT_EQ(r.x, 15) << "the caller's rectangle stays";
        EXPECT_EQ(r.w, 10);
        SDL_FreeSurface(s);
    }
    SDL_Surface *clear = sdl_create_surface(3, 2);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->format->BitsPerPixel, 32);
    EXPECT_EQ(clear->format->Rmask, 0xFF000000u);
    EXPECT_EQ(clear->format->Amask, 0x000000FFu);
    EXPECT_EQ(static_cast<Uint32 *>(clear->pixels)[0], 0xFFFFFF00u) << "white at alpha 0";
    SDL_FreeSurface(clear);
    SDL_Surface *full = sdl_create_surface_with_color(3, 2, &red);
    // Index 5 is the last pixel of 3 x 2, so the fill reached the end. The bytes are red 200 (C8),
    // green 0, blue 0 and alpha FF: the surface is opaque although the fourth field of the colour
    // is 0.
    EXPECT_EQ(static_cast<Uint32 *>(full->pixels)[5], 0xC80000FFu);
    SDL_FreeSurface(full);
    SDL_Rect box = {0, 0, 7, 5};
    // No target surface is passed here; the result is a new surface of the box's size which the
    // caller frees. Its alpha byte is the last argument, 100 = 0x64.
    SDL_Surface *alpha = sdl_draw_rect_alpha2(nullptr, &box, &red, 100);
    EXPECT_EQ(alpha->w, 7);
    EXPECT_EQ(static_cast<Uint32 *>(alpha->pixels)[0], 0xC8000064u);
    SDL_FreeSurface(alpha);
}

TEST(TesliImages, ScalingsAndRotationsHaveTheirSizes)
{
    SDL_Surface *image = surface(32, 40, 20);
    // Rotated pictures take SDL_gfx's bounding box of the turned rectangle.
    auto turned = [](int deg) {
        int w = 0, h = 0;
        rotozoomSurfaceSize(40, 20, deg, 1, &w, &h);
        return std::pair{w, h};
    };
    struct Case {
        const char *what;
        SDL_Surface *got;
        std::pair<int, int> size;
    } cases[] = {
        {"zoom 0.5", sdl_image_zoom(image, 0.5f), {20, 10}},
        {"zoom 2", sdl_image_zoom(image, 2.0f), {80, 40}},
        {"zoom 2 x 0.5", sdl_image_zoom2(image, 2.0, 0.5), {80, 10}},
        {"rotation 90", sdl_image_ro(image, 90), turned(90)},
        {"rotation 180", sdl_image_ro(image, 180), turned(180)},
        {"rotation 30", sdl_image_ro(image, 30), turned(30)},
    };
    // Checks the yardstick too: 40 x 20 turned by 90 degrees must be taller than wide, or the size
    // comparisons below would prove little.
    EXPECT_LT(turned(90).first, turned(90).second) << "a quarter turn stands the picture up";
    for (const Case &c : cases) {
        ASSERT_NE(c.got, nullptr) << c.what;
        EXPECT_EQ(std::pair(c.got->w, c.got->h), c.size) << c.what;
        sdl_image_free(c.got);
    }
    SDL_FreeSurface(image);
}

namespace {

// A list on a 32-bit screen: rect.h 700, item_h 60, line gap 10 (nine a page).
class TesliList : public testing::Test {
protected:
    void SetUp() override
    {
        screen = surface(32, 480, 800);
        bg = surface(32, 480, 800);
        // The dark blue marks the list's background, so a test can tell a redrawn list from the
        // magenta it painted over the screen beforehand.
        SDL_FillRect(bg, nullptr, 0x000040);
        SDL_Rect rect = {0, 50, 400, 700};
        // Nine a page follows from (700 - 10) / (60 + 10) = 9. The last argument is the side
        // margin: boxes start at x = 8 and are 400 - 16 = 384 wide.
        list = sdl_list_create(screen, &rect, bg, 60, 10, 8);
        SDL_Color focus = {0, 200, 0, 0}, font = {255, 255, 0, 0};
        sdl_set_list_focus_color(list, &focus);
        sdl_set_list_font_color(list, &font);
        sdl_set_pen(&WHITE, 2, screen);
    }
    void TearDown() override
    {
        // The list owns neither the background nor the screen, so both are freed here, after the
        // list that refers to them.
        sdl_list_free(list);
        SDL_FreeSurface(bg);
        SDL_FreeSurface(screen);
    }
    void add(int n, SDL_Surface *image = nullptr)
    {
        for (int i = 0; i < n; ++i) {
            // This string dies at the end of each turn, so the item has to keep its own copy of
            // the text; the later check for "Book 7" relies on that. The data is i + 1, never null
            // for item 0, so position n carries n + 1 in a list filled by one call.
            const std::string t = "Book " + std::to_string(i);
            sdl_list_add_item(list, sdl_list_item_create(image, const_cast<char *>(t.c_str()), nullptr, nullptr,
                                                         reinterpret_cast<void *>(intptr_t(i + 1))));
        }
    }
    void focus(int item)
    {
        // Sets the field directly, without a key function, so a test can start from any item.
        // Drawing then derives the page from it: item 12 gives top_item 9 and boxes for items 9 to
        // 17.
        list->cur_item = item;
        sdl_draw_list(list);
    }
    // Rows drawn: the items whose box holds the pen's outline or the fill.
    bool filled(int item) const
    {
        // Reads a point 4 pixels inside the box, past the 2-pixel pen. The focus fill is green
        // with no red, which tells it from the white outline, the blue background and the magenta.
        // The item must have an entry in the box table, as the index isn't checked.
        const SDL_Rect &b = list->focus_rect[item];
        Uint8 r, g, bl;
        SDL_GetRGB(pixel(screen, b.x + 4, b.y + 4), screen->format, &r, &g, &bl);
        return g > 40 && r < 10;
    }

    SDL_Surface *screen = nullptr, *bg = nullptr;
    sdl_list_t *list = nullptr;
};

}  // namespace

TEST_F(TesliList, PagesFocusWrapAndPageKeys)
{
    EXPECT_EQ(list->item_num_page, 9);
    add(20);
    // Twenty items at nine a page stand on three pages, the last holding 18 and 19, yet the field
    // reads 2. It must not be taken for the number of pages that hold items.
    EXPECT_EQ(list->page_num, 2);
    focus(12);
    EXPECT_EQ(list->top_item, 9);
    EXPECT_TRUE(filled(12));
    EXPECT_FALSE(filled(11));
    for (int i = 9; i <= 17; ++i)
        EXPECT_EQ(list->focus_rect[i].y, 50 + 10 + (i - 9) * 70) << i;
    EXPECT_EQ(list->focus_rect[8].h, 0) << "items off the page get no box";
    EXPECT_EQ(list->focus_rect[12].x, 8);
    EXPECT_EQ(list->focus_rect[12].w, 400 - 16);

    // Next and previous wrap within the page: 17 goes to 9, and on the short last page 19 goes to
    // 18. A page key lands on the first item of the neighbouring page, 12 going to 18 or 0, and
    // leaves the focus alone when there is no such page.
    struct Move {
        int from;
        void (*move)(sdl_list_t *);
        int to;
    } moves[] = {
        {17, sdl_focus_next, 9}, {9, sdl_focus_prev, 17}, {12, sdl_focus_next, 13},
        {18, sdl_focus_prev, 19}, {19, sdl_focus_next, 18},
        {3, sdl_focus_page_down, 9}, {12, sdl_focus_page_down, 18}, {19, sdl_focus_page_down, 19},
        {12, sdl_focus_page_up, 0}, {4, sdl_focus_page_up, 4},
    };
    for (const Move &m : moves) {
        focus(m.from);
        SDL_FillRect(screen, nullptr, 0xFF00FF);
        m.move(list);
        EXPECT_EQ(list->cur_item, m.to) << "from " << m.from;
        // x = 395 lies right of the boxes, which end at 392, but inside the 400-wide list, so only
        // a redraw of the background turns this pixel from magenta to blue.
        EXPECT_EQ(pixel(screen, 395, 10 + 50), 0x000040u) << "redrawn, from " << m.from;
        EXPECT_TRUE(filled(m.to)) << m.to;
    }
    // The last move in the table started and ended at item 4, so its data is 5. The look-ups after
    // it clamp: 99 gives the last item and -4 the first.
    EXPECT_EQ(sdl_list_get_cur_item_idx(list), 4);
    EXPECT_EQ(sdl_list_get_cur_itemdata(list), reinterpret_cast<void *>(5));
    EXPECT_EQ(sdl_list_get_nth_itemdata(list, 99), reinterpret_cast<void *>(20));
    EXPECT_EQ(sdl_list_get_nth_itemdata(list, -4), reinterpret_cast<void *>(1));
    EXPECT_STREQ(sdl_list_get_nth_item(list, 7)->text, "Book 7");
}

TEST_F(TesliList, ShortLastPageAndFewerItemsThanAPage)
{
    // Item 18 is alone on the third page, so the wrap from 9 must use the end of its own page, not
    // the end of the list.
    add(19);
    focus(9);
    sdl_focus_prev(list);
    EXPECT_EQ(list->cur_item, 17) << "the page's last item, not one of the next page";

    sdl_list_t *few = sdl_list_create(screen, &list->rect, bg, 60, 10, 8);
    EXPECT_EQ(sdl_list_get_cur_item(few), nullptr);
    sdl_focus_next(few);  // empty: nothing at all
    for (int i = 0; i < 4; ++i)
        sdl_list_add_item(few, sdl_list_item_create(nullptr, nullptr, nullptr, nullptr, nullptr));
    sdl_draw_list(few);
    SDL_FillRect(screen, nullptr, 0xFF00FF);
    sdl_focus_page_down(few);
    // Four items don't fill a page, so both page keys return without drawing and the magenta
    // stays. A list of exactly nine behaves differently: it redraws even though the focus can't
    // move.
    sdl_focus_page_up(few);
    EXPECT_EQ(few->cur_item, 0);
    EXPECT_EQ(pixel(screen, 395, 60), 0xFF00FFu) << "no redraw";
    sdl_focus_prev(few);
    EXPECT_EQ(few->cur_item, 3);
    sdl_list_free(few);
}

// Exactly one page, and exactly two: a page key never turns to a page that
// holds no item, and still redraws.
TEST_F(TesliList, PageKeysWhenTheItemsFillWholePages)
{
    struct Step {
        int from;
        void (*key)(sdl_list_t *);
        int to;
    };
    const struct {
        int items;
        // With 9 or 18 items, the page after the last would start at item 9 or 18, which doesn't
        // exist, so page down keeps the focus where it is. From 17 page up still goes to 0, the
        // first item of the page before.
        std::vector<Step> steps;
    } cases[] = {
        {9, {{4, sdl_focus_page_down, 4}, {8, sdl_focus_page_down, 8}, {4, sdl_focus_page_up, 4}, {0, sdl_focus_page_up, 0}}},
        {18, {{4, sdl_focus_page_down, 9}, {9, sdl_focus_page_down, 9}, {17, sdl_focus_page_down, 17},
              {17, sdl_focus_page_up, 0}, {0, sdl_focus_page_up, 0}}},
    };
    for (const auto &c : cases) {
        // Each case needs a list of its own length, so the one from SetUp or the previous round is
        // freed first. TearDown frees the last one.
        sdl_list_free(list);
        SDL_Rect rect = {0, 50, 400, 700};
        list = sdl_list_create(screen, &rect, bg, 60, 10, 8);
        add(c.items);
        for (const Step &s : c.steps) {
            SCOPED_TRACE(testing::Message() << c.items << " items, from " << s.from);
            focus(s.from);
            SDL_FillRect(screen, nullptr, 0xFF00FF);
            s.key(list);
            EXPECT_EQ(list->cur_item, s.to);
            EXPECT_EQ(list->top_item, s.to / 9 * 9);
            EXPECT_EQ(pixel(screen, 395, 10 + 50), 0x000040u) << "redrawn";
            EXPECT_EQ(sdl_list_get_cur_itemdata(list), reinterpret_cast<void *>(intptr_t(s.to + 1)));
        }
    }
}

// The items are the host's to reach through the list's linked list too: a
// look-up by position sees what was added or taken there.
TEST_F(TesliList, PositionsFollowTheItemListChangedByTheHost)
{
    add(20);
    EXPECT_EQ(sdl_list_get_nth_itemdata(list, 19), reinterpret_cast<void *>(20));
    sdl_list_item_t *extra = sdl_list_item_create(nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void *>(99));
    _linklist_add_tail(list->items, extra);
    EXPECT_EQ(sdl_list_get_nth_itemdata(list, 20), reinterpret_cast<void *>(99));
    // A removed item belongs to whoever took it out, so it is freed here. The rest move up by one,
    // and position 0 now carries 2.
    sdl_list_item_free(_linklist_del_head(list->items));
    EXPECT_EQ(sdl_list_get_nth_itemdata(list, 0), reinterpret_cast<void *>(2));
    // These take out 99 and 20, leaving 18 items with data 2 to 19, so the new one lands at
    // position 18. A look-up that remembered an item from before would hold a freed pointer here.
    sdl_list_item_free(_linklist_del_tail(list->items));
    sdl_list_item_free(_linklist_del_tail(list->items));
    _linklist_add_tail(list->items, sdl_list_item_create(nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void *>(77)));
    EXPECT_EQ(sdl_list_get_nth_itemdata(list, 18), reinterpret_cast<void *>(77)) << "the same length, another tail";
    // The widget counts from 0 and the linked list from 1. Adding 1 to INT_MAX before clamping
    // would overflow, so the clamp has to come first.
    EXPECT_EQ(sdl_list_get_nth_itemdata(list, INT_MAX), reinterpret_cast<void *>(77));
}

TEST_F(TesliList, ItemHeightsBoxTableAndBackground)
{
    sdl_set_list_item_h(list, 32);
    EXPECT_EQ(list->item_h, 60) << "not more than 2 x gap: refused";
    sdl_set_list_item_h(list, 33);
    // 33 is the smallest height accepted here, and each row then takes 33 + 10: 690 / 43 = 16
    // items a page.
    EXPECT_EQ(list->item_num_page, (700 - 10) / 43);
    // A top gap as tall as the list leaves no room for an item. With 0 items a page, any division
    // by that count has to be avoided when drawing and when moving the focus.
    sdl_set_list_top_gap(list, 700);
    EXPECT_EQ(list->item_num_page, 0);
    add(3);
    sdl_draw_list(list);  // no page: nothing but the background, no division
    sdl_focus_next(list);
    sdl_set_list_top_gap(list, 10);
    sdl_set_list_item_h(list, 60);

    // More items than boxes: the boxes past the table are not kept.
    add(57);
    // Together with the last box, this pointer serves as a guard: a box written past the end of
    // the table could overwrite other fields of the list, and the checks after focus(56) would
    // show it.
    linklist_t *items = list->items;
    const SDL_Rect last = list->focus_rect[SDL_LIST_BOXES - 1];
    focus(56);
    EXPECT_EQ(list->top_item, 54);
    EXPECT_EQ(list->items, items);
    EXPECT_EQ(list->focus_rect[SDL_LIST_BOXES - 1].y, last.y);
    // Item 56 is the third on its page (56 - 54 = 2), so its box starts at y = 50 + 10 + 140 =
    // 200. It must be drawn there although the table has no place to keep that box.
    EXPECT_TRUE(pixel(screen, 12, 50 + 10 + 2 * 70 + 4) != 0x000040u) << "item 56 still drawn";

    // A background smaller than the rectangle.
    SDL_Surface *small = surface(32, 100, 50);
    sdl_set_list_image_bg(list, small);
    // Drawing shrinks the list's own rectangle from 400 x 700 to the background's 100 x 50, so no
    // part of the list lies outside the picture behind it.
    sdl_draw_list(list);
    EXPECT_EQ(list->rect.w, 100);
    EXPECT_EQ(list->rect.h, 50);
    SDL_FreeSurface(small);
}

TEST_F(TesliList, TextColumnAfterThePicture)
{
    TestBoard board;
    // The other list tests draw their items with no font open; this one needs real glyphs, so the
    // font is put in place, the font library started and the font opened before the first draw.
    board.put_font();
    ASSERT_EQ(sdl_ttf_init(), 0);
    ASSERT_EQ(sdl_open_font("/usr/share/fonts/vx31.ttf", 20), 0);
    SDL_Surface *cover = surface(32, 40, 30);
    SDL_FillRect(cover, nullptr, 0x808080);
    add(1, cover);
    add(1);
    focus(0);
    // The first line's leftmost yellow pixel in each box.
    auto text_x = [&](int item) {
        const SDL_Rect &b = list->focus_rect[item];
        // Columns are the outer loop, so the first hit is the leftmost yellow pixel. Only the
        // upper half is searched, to stay on the first line. The blue limit rules out the white
        // pen, and the red and green limits rule out the grey picture and the green fill.
        for (int x = b.x; x < b.x + b.w; ++x)
            for (int y = b.y; y < b.y + b.h / 2; ++y) {
                Uint8 r, g, bl;
                SDL_GetRGB(pixel(screen, x, y), screen->format, &r, &g, &bl);
                if (r > 200 && g > 200 && bl < 60)
                    return x - b.x;
            }
        return -1;
    };
    // Inside the pen the text starts after gap 16, picture 40 and gap 16, which makes 72, or after
    // the gap alone without a picture. The 3 pixels allowed on top leave room for the blank left
    // edge of the first glyph.
    const int pw = 2;
    EXPECT_GE(text_x(0), pw + 72);
    EXPECT_LE(text_x(0), pw + 72 + 3);
    EXPECT_GE(text_x(1), pw + 16);
    EXPECT_LE(text_x(1), pw + 16 + 3);
    EXPECT_EQ(pixel(screen, 8 + pw + 16, 60 + pw + 16), 0x808080u) << "the picture at gap inside the pen";
    sdl_close_font();
    sdl_ttf_free();
    SDL_FreeSurface(cover);
}

namespace {

std::vector<std::string> visited;
// The traversal passes only the node's data, so the result is gathered in a global that contents()
// clears first. Each node must hold a C string: a null one can't become a std::string, so
// contents() isn't used while such a node is in the list.
void visit(void *data) { visited.push_back(static_cast<const char *>(data)); }

std::string contents(linklist_t *list)
{
    visited.clear();
    _linklist_traverse(list, visit);
    std::string s;
    for (const std::string &v : visited)
        s += v;
    return s;
}

// Running totals that nothing resets: the checks in the key test depend on the order of its calls.
int downs = 0, others = 0;
void on_down(void *) { ++downs; }
void on_other(void *) { ++others; }

}  // namespace

TEST(TesliLinklist, PositionsFromOne)
{
    char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
    linklist_t *list = _linklist_new();
    _linklist_add_tail(list, b);
    _linklist_add_tail(list, c);
    _linklist_add_head(list, a);
    EXPECT_EQ(contents(list), "abc");
    // Reading clamps: 0 and 1 both give the first node and 8 the last of three. Inserting at n
    // means after node n, so 1 turns "abc" into "adbc", 0 puts the data at the head and 5 at the
    // tail of five.
    EXPECT_EQ(_linklist_peek_nth(list, 0), a);
    EXPECT_EQ(_linklist_peek_nth(list, 1), a);
    EXPECT_EQ(_linklist_peek_nth(list, 2), b);
    EXPECT_EQ(_linklist_peek_nth(list, 8), c);
    _linklist_add_nth(list, d, 1);
    EXPECT_EQ(contents(list), "adbc");
    _linklist_add_nth(list, d, 0);
    _linklist_add_nth(list, d, 5);
    EXPECT_EQ(contents(list), "dadbcd");
    // The three d nodes share one pointer, so the return values can't tell which was removed. Only
    // the contents afterwards prove that the third, first and last went.
    EXPECT_EQ(_linklist_del_nth(list, 3), d);
    EXPECT_EQ(_linklist_del_nth(list, 0), d);
    EXPECT_EQ(_linklist_del_nth(list, 40), d);
    EXPECT_EQ(contents(list), "abc");
    EXPECT_EQ(_linklist_del_head(list), a);
    EXPECT_EQ(_linklist_del_tail(list), c);
    EXPECT_EQ(_linklist_peek_tail(list), b);
    // Removing the only node has to clear both ends of the list; the next calls check for null
    // from either end, and the list is filled again further down.
    EXPECT_EQ(_linklist_del_tail(list), b);
    EXPECT_EQ(_linklist_del_tail(list), nullptr);
    EXPECT_EQ(_linklist_peek_head(list), nullptr);
    EXPECT_EQ(_linklist_length(list), 0);
    EXPECT_EQ(_linklist_length(nullptr), 0);
    _linklist_add_tail(nullptr, a);

    // Flushing stops at a node without data; freeing takes the rest.
    _linklist_add_tail(list, strdup("x"));
    _linklist_add_tail(list, nullptr);
    _linklist_add_tail(list, strdup("y"));
    _linklist_flush(list, nullptr);
    // The node with "x" and the empty node are gone and "y" is left. With "z" added, the final
    // free has two strings to release, both from strdup and so fit for free(), unlike the arrays
    // used above.
    EXPECT_EQ(_linklist_length(list), 1);
    _linklist_add_tail(list, strdup("z"));
    _linklist_free(list, free);
}

TEST(TesliKeys, FirstKeyPressAfterOtherEvents)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 64, 32, 0), nullptr);
    // With a null pointer SDL_PollEvent only tells whether an event is waiting and leaves it
    // queued, so the inner call takes it out. Events caused by opening the window would otherwise
    // mix with those pushed below.
    while (SDL_PollEvent(nullptr)) {
        SDL_Event drop;
        SDL_PollEvent(&drop);
    }
    // An empty queue returns 1 at once, without waiting for a key. The result means "go on"; only
    // the quit event at the end gives 0.
    EXPECT_EQ(sdl_key_event(on_other, on_down, on_other, on_other, on_other, on_other), 1);
    EXPECT_EQ(downs + others, 0);

    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    push(SDL_KEYDOWN, SDLK_DOWN);
    push(SDL_KEYDOWN, SDLK_DOWN);
    EXPECT_EQ(sdl_key_event(on_other, on_down, on_other, on_other, on_other, on_other), 1);
    EXPECT_EQ(downs, 1) << "one key press per call";
    // Takes the second press of the down key with no handler set, which must be harmless. If that
    // press stayed queued, the following calls would each see the wrong key.
    EXPECT_EQ(sdl_key_event(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    push(SDL_KEYDOWN, SDLK_a);
    push(SDL_KEYDOWN, SDLK_m);
    // The unknown key uses up this call, so the one after it finds SDLK_m and raises the count to
    // 1.
    EXPECT_EQ(sdl_key_event(on_other, on_down, on_other, on_other, on_other, on_other), 1);
    EXPECT_EQ(others, 0) << "an unknown key calls nothing";
    EXPECT_EQ(sdl_key_event(on_other, on_down, on_other, on_other, on_other, on_other), 1);
    EXPECT_EQ(others, 1);
    push_quit();
    EXPECT_EQ(sdl_key_event(on_other, on_down, on_other, on_other, on_other, on_other), 0);
    SDL_Quit();
}
