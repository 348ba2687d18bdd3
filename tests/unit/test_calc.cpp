// The calculator on a fresh board with the pictures the build draws: keys go
// through the program's own key handler (the arrows move the selection to
// each key, [A] presses it) and every display line is checked on the drawn
// screen against the expected text drawn from the same font picture.
#include "calc.h"
#include "sdl_events.h"
#include "sound_screen.h"
#include "special_files.h"
#include "test_board.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const CALC_DIR = "/usr/local/apps/calc";

// The keys as the device's keypad lays them out; the tall "+" is at rows 3
// and 4 of column 4.
const char *const GRID[5][6] = {
    {"HMS", "M+", "M-", "MR", "MC", "GT"}, {"AC", "7", "8", "9", "%", "SQ"}, {"+-", "4", "5", "6", "*", "/"},
    {">", "1", "2", "3", "+", "-"},        {"C", "0", "00", ".", "+", "="},
};

// The program runs in the board's calculator folder, where it reads its
// pictures.
class Calc : public testing::Test {
protected:
    void SetUp() override
    {
        board.put_artwork();
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(board.path(CALC_DIR).c_str()), 0);
        calc_reset();
    }
    void TearDown() override
    {
        SDL_FreeSurface(image_calc);
        SDL_FreeSurface(image_vfont);
        image_calc = image_vfont = nullptr;
        SDL_Quit();
        screen = nullptr;
        EXPECT_EQ(chdir(cwd), 0);
    }
    void start()
    {
        ASSERT_EQ(Init_Screen(), 0);
        Init_Vfont();
        Init_Calc();
        ASSERT_NE(image_calc, nullptr);
        ASSERT_NE(image_vfont, nullptr);
    }

    TestBoard board;
    char cwd[4096] = {};
};

// Moves the selection to the key with `label` and presses it.
void press_key(const std::string &label)
{
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col)
            if (label == GRID[row][col]) {
                while (cursorX != col)
                    Key_Down(SDLK_RIGHT);
                while (cursorY != row)
                    Key_Down(SDLK_DOWN);
                Key_Down(SDLK_LCTRL);
                return;
            }
    ADD_FAILURE() << "no key " << label;
}

// "1 2 + 3 =": labels parted by blanks.
void press_keys(const std::string &keys)
{
    std::istringstream in(keys);
    std::string label;
    while (in >> label)
        press_key(label);
}

// The screen as it should be: the keypad centred at the top, `text` from the
// font picture ending at x = 220 on row 40, and the memory mark.
SDL_Surface *expected_screen(const std::string &text, bool mark)
{
    const SDL_PixelFormat *f = screen->format;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    SDL_Surface *pad = SDL_LoadBMP("calc.bmp");
    SDL_Surface *glyphs = SDL_LoadBMP("font10x16.bmp");
    SDL_SetColorKey(glyphs, SDL_SRCCOLORKEY, SDL_MapRGB(glyphs->format, 255, 255, 255));
    SDL_Rect at = {Sint16((320 - pad->w) / 2), 0, 0, 0};
    SDL_BlitSurface(pad, nullptr, s, &at);
    auto put = [&](int x, int y, const std::string &t) {
        for (size_t i = 0; i < t.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            SDL_Rect from = {Sint16(c % 16 * 10), Sint16(c / 16 * 16), 10, 16};
            SDL_Rect to = {Sint16(x + 10 * int(i)), Sint16(y), 0, 0};
            SDL_BlitSurface(glyphs, &from, s, &to);
        }
    };
    put(220 - 10 * int(text.size()), 40, text);
    if (mark)
        put(95, 32, "m");
    SDL_FreeSurface(pad);
    SDL_FreeSurface(glyphs);
    return s;
}

// Compared above the keys, which hold SDL's own drawing of the pointer.
testing::AssertionResult screen_shows(const std::string &text, bool mark)
{
    SDL_Surface *want = expected_screen(text, mark);
    int rows = 0;
    for (int y = 0; y < 100; ++y)
        rows += memcmp(static_cast<Uint8 *>(want->pixels) + y * want->pitch,
                       static_cast<Uint8 *>(screen->pixels) + y * screen->pitch, 640) != 0;
    SDL_FreeSurface(want);
    if (rows)
        return testing::AssertionFailure() << rows << " screen rows differ from a display of \"" << text << "\""
                                           << (mark ? " with the memory mark" : "") << " (display holds \""
                                           << display << "\")";
    return testing::AssertionSuccess();
}

std::string g(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

struct Case {
    const char *keys;
    std::string shown;
    bool mark = false;
};

void check_cases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        calc_reset();
        press_keys(c.keys);
        Draw_Calc();
        EXPECT_TRUE(screen_shows(c.shown, c.mark));
    }
}

}  // namespace

TEST_F(Calc, ArithmeticInTheOrderKeyed)
{
    start();
    volatile double zero = 0;
    check_cases({
        {"", "0"},
        {"1 2 + 3 =", "15"},
        {"1 2 + 3 = * 2 =", "30"},
        {"2 + 3 * 4 =", "20"},  // no precedence
        {"2 + 3 *", "5"},       // a chained operation shows the total so far
        {"9 - 4 - 2 =", "3"},
        {"7 / 2 =", "3.5"},
        {"5 =", "5"},
        {"1 2 +", ""},  // blank until the next digit
        {"1 2 + 3", "3"},
        {"1 / 0 =", "inf"},
        {"0 / 0 =", g(zero / zero)},
        {"5 +- SQ", g(std::sqrt(-5 * (1 + zero)))},
        {"9 SQ", "3"},
        {"2 SQ", "1.41421"},
        {"2 +-", "-2"},
        {"5 +- 3", "-53"},  // the sign changes while typing goes on
        {"5 + 3 C 4 =", "9"},  // C keeps the pending operation
        {"5 + 3 AC 4 =", "4"},
        {"5 HMS GT >", "5"},  // keys without a function
        {"1 2 3 4 5 6 7 * 1 0 =", "1.23457e+07"},
    });
}

TEST_F(Calc, Percent)
{
    start();
    check_cases({
        {"2 0 0 + 1 0 %", "220"},
        {"2 0 0 - 1 0 %", "180"},
        {"2 0 0 * 1 0 %", "20"},
        {"5 0 / 2 0 0 %", "25"},
        {"7 %", "7"},          // nothing pending: no change
        {"2 0 0 + 1 0 % + 5 =", "225"},
    });
}

TEST_F(Calc, EntryRules)
{
    start();
    check_cases({
        {"1 . 5 . 2", "1.52"},  // one point per number
        {".", "0."},
        {". 5", "0.5"},
        {"1 + .", "0."},
        {"0 0 0", "0"},         // "0" starts no number
        {"1 + 2 = 0", "3"},     // "0" leaves a result alone
        {"0 0 7", "7"},
        {"00", "00"},           // "00" typed first
        {"00 1", "001"},
        {"1 1 1 1 1 1 1 1 1 1 1 1 1", "111111111111"},  // 12 characters take no more digits
        {"1 1 1 1 1 1 1 1 1 1 1 00", "1111111111100"},  // "00" takes 11 to 13
        {"1 1 1 1 1 1 1 1 1 1 1 1 00 .", "111111111111"},
    });
}

// Where the rules as first written lose digits or make a number with two
// points, the sound result.
TEST_F(Calc, ResultsKeepTheirDigitsAndNewNumbersReplaceThem)
{
    start();
    check_cases({
        {"1 / 3 = * 3 =", "1"},               // not 0.999999 from the six digits shown
        {"1 2 3 4 5 6 7 + 1 = - 1 2 3 4 5 6 7 =", "1"},
        {"2 SQ * 2 SQ =", "2"},
        {"1 / 3 = M+ MC 3 M+ MR", "3", true},
        {"1 +- / 3 0 0 0 0 0 0 =", "-3.33333e-07"},
        {"1 +- / 3 0 0 0 0 0 0 = 5", "5"},    // a long result still gives way to a new number
        {"1 +- / 3 0 0 0 0 0 0 = . 5", "0.5"},
        {"1 + 2 = .", "0."},                  // not "3."
        {"2 SQ .", "1.41421"},                // no second point
        {"1 / 3 = 5", "5"},
    });
}

TEST_F(Calc, MemoryAndItsMark)
{
    start();
    check_cases({
        {"5 M+", "5", true},
        {"5 M+ MC", "5"},
        {"9 M+ AC 2 M- AC MR", "7", true},
        {"9 M+ 2", "92", true},  // M+ ends no entry
        {"3 M- MR", "-3", true},
        {"MR", "0"},
        {"4 M+ MC MR", "0"},
    });
}

TEST_F(Calc, SelectionWrapsAndThePointerMarksIt)
{
    start();
    const struct {
        Uint8 x, y;
        SDLKey key;
        Uint8 to_x, to_y;
    } moves[] = {
        {0, 0, SDLK_LEFT, 5, 0}, {5, 0, SDLK_RIGHT, 0, 0}, {0, 0, SDLK_UP, 0, 4},
        {0, 4, SDLK_DOWN, 0, 0}, {2, 3, SDLK_RIGHT, 3, 3}, {2, 3, SDLK_TAB, 2, 3},
    };
    for (const auto &m : moves) {
        cursorX = m.x;
        cursorY = m.y;
        EXPECT_FALSE(Key_Down(m.key));
        EXPECT_EQ(cursorX, m.to_x) << m.key;
        EXPECT_EQ(cursorY, m.to_y) << m.key;
        Draw_Calc();
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        EXPECT_EQ(x, 85 + 30 * m.to_x);
        EXPECT_EQ(y, 113 + 27 * m.to_y);
    }
    EXPECT_STREQ(Find_Button(4, 3), "+");
    EXPECT_STREQ(Find_Button(4, 4), "+");
    EXPECT_STREQ(Find_Button(6, 0), "");
    EXPECT_STREQ(Find_Button(0, 5), "");
    EXPECT_TRUE(Key_Down(SDLK_ESCAPE));
}

// Keys lie where the pointer goes: face at every cell's corner, gaps between
// them, and one face across rows 3 and 4 of column 4.
TEST_F(Calc, TheKeypadPictureHasItsKeysWhereThePointerGoes)
{
    start();
    ASSERT_EQ(image_calc->w, 200);
    ASSERT_EQ(image_calc->h, 240);
    Draw_Calc();
    auto green = [](int x, int y) {
        Uint8 r, gr, b;
        SDL_GetRGB(static_cast<Uint16 *>(screen->pixels)[y * screen->pitch / 2 + x], screen->format, &r, &gr, &b);
        return gr;
    };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col) {
            int x0 = 70 + 30 * col, y0 = 100 + 27 * row;
            EXPECT_GE(green(x0 + 4, y0 + 5), 36) << col << "," << row << " face";
            EXPECT_LT(green(x0, y0 + 13), 36) << col << "," << row << " gap";
        }
    EXPECT_GE(green(205, 208), 36) << "the tall + key";
    EXPECT_LT(green(175, 208), 36);
}

TEST_F(Calc, TheProgramRunsItsKeysUntilTheLeaveKey)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // 1 + 2 =: from (0, 0) down to row 3, right to "1"; right three times
    // to "+"; left twice to "2"; down, right three times to "=".
    for (SDLKey k : {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_LCTRL, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT,
                     SDLK_LCTRL, SDLK_LEFT, SDLK_LEFT, SDLK_LCTRL, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT,
                     SDLK_LCTRL, SDLK_ESCAPE, SDLK_LCTRL})
        press(k);
    EXPECT_EQ(calc_main(), 0);
    EXPECT_STREQ(display, "3");
    EXPECT_EQ(cursorX, 5);
    EXPECT_EQ(cursorY, 4);

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    push_quit();
    EXPECT_EQ(calc_main(), 0);
}

TEST_F(Calc, MissingPicturesAreReportedAndTheProgramRunsOn)
{
    board.remove(std::string(CALC_DIR) + "/calc.bmp");
    board.remove(std::string(CALC_DIR) + "/font10x16.bmp");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    press(SDLK_DOWN);
    press(SDLK_ESCAPE);
    int status = -1;
    std::string err = captured_stderr([&] { status = calc_main(); });
    EXPECT_EQ(status, 0);
    EXPECT_NE(err.find("Couldn't load calc.bmp: "), std::string::npos) << err;
    EXPECT_NE(err.find("Couldn't load font10x16.bmp: "), std::string::npos) << err;
    EXPECT_NE(err.find("BlitSurface error: "), std::string::npos) << err;
    EXPECT_EQ(cursorY, 1);
}

// The pictures are read only as regular files: a FIFO, a folder or a link to
// an endless FIFO in their place is reported as a picture that is not there.
TEST_F(Calc, ASpecialFileInPlaceOfAPictureIsNoPicture)
{
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        SpecialFile keypad(board, std::string(CALC_DIR) + "/calc.bmp", kind);
        SpecialFile font(board, std::string(CALC_DIR) + "/font10x16.bmp", kind);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        press(SDLK_ESCAPE);
        ReadDeadline deadline;
        int status = -1;
        std::string err = captured_stderr([&] { status = calc_main(); });
        EXPECT_EQ(status, 0);
        EXPECT_NE(err.find("Couldn't load calc.bmp: "), std::string::npos) << err;
        EXPECT_NE(err.find("Couldn't load font10x16.bmp: "), std::string::npos) << err;
    }
}
