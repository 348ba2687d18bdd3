// The radio settings program, run in-process on a fresh board: keys queued
// with SDL_PushEvent; the tests read the attributes file it leaves, its
// messages, the amplifier and its screen.
#include "battery_volume.h"
#include "fm_files.h"
#include "pictures.h"
#include "program.h"
#include "radio_pages.h"
#include "radio_settings.h"
#include "screen_text.h"
#include "settings.h"
#include "sdl_events.h"
#include "sound_screen.h"
#include "stepped_clock.h"
#include "station_store.h"
#include "test_board.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const RES = "/usr/local/apps/fm/resource/fm/";

// Opaque colours whose components are 0 or 255 survive the 16-bit screen.
const SDL_Color WALL = {255, 0, 0, 0}, LIST = {0, 255, 0, 0}, BAR = {0, 0, 255, 0}, GAUGE = {0, 0, 0, 0};

// Font, plain-coloured pictures, the launcher's settings (white text, no
// key sounds, so that each click prints its message) and the attributes
// file (empty: none).
void prepare(const TestBoard &board, const std::string &attr, const char *theme = "zova_en", int sndvol = 60)
{
    board.put_font();
    put_picture(board, "/usr/local/dmenu/wallpapers/wallp.png", 480, 272, WALL);
    put_picture(board, std::string(RES) + "list_bottom.png", 480, 272, LIST);
    put_picture(board, std::string(RES) + "rev.png", 480, 27, BAR);
    for (const char *name : {"batzero_b.png", "batfull_b.png", "charge_b.png"})
        put_picture(board, std::string(RES) + name, 32, 22, GAUGE);
    std::string settings = std::string("Theme = \"") + theme + "\"\nFontColor = \"#FFFFFF\"\nSound = \"/nosounds/\"\n" +
                           "SndVol = " + std::to_string(sndvol) + "\n";
    write_launcher_settings(board, settings);
    board.write("/usr/etc/fm/keep", "");
    if (!attr.empty())
        board.write(FM_ATTR_FILE, attr);
}

struct ProgramRun {
    int status = -1;
    std::string out;
};

// Queues the whole session first, then runs the program to its end on this thread. SDL has to be
// up before that, since without its video part there is no event queue to push to. The keys must
// end by leaving the main page, or quit_after must be set; otherwise the program would go on
// waiting for input.
ProgramRun run_settings(const std::vector<SDLKey> &keys, bool quit_after = false)
{
    EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    for (SDLKey k : keys)
        press(k);
    if (quit_after)
        push_quit();
    ProgramRun run;
    run.out = captured_stdout([&] { run.status = fm_settings_main(1, nullptr); });
    return run;
}

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The pitch is in bytes, so half of it is the row length in 16-bit pixels; this holds only for a
// 16-bit screen.
Uint16 pixel(int x, int y) { return static_cast<const Uint16 *>(screen->pixels)[y * (screen->pitch / 2) + x]; }

// Whether the screen shows exactly `text` at (x, y) over a plain `base`.
testing::AssertionResult shows_text(TTF_Font *font, const char *text, int x, int y, SDL_Color base)
{
    return screen_shows(TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 0}), text, x, y, base);
}

// Whether a region of the screen is all one colour.
bool plain(int x0, int y0, int x1, int y1, SDL_Color c)
{
    Uint16 want = Uint16(SDL_MapRGB(screen->format, c.r, c.g, c.b));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixel(x, y) != want)
                return false;
    return true;
}

}  // namespace

// Draws the main and the area page directly, without the key loop, so the program's start-up steps
// are repeated here by hand. The cases pair the languages of three themes with stored values
// inside and outside the ranges that have a word.
TEST(FmSettings, PagesShowTheirRowsTheStoredWordsAndTheFocus)
{
    struct Case {
        const char *theme;
        int signal, area;
        const char *title, *row0, *row1, *level, *area_word;
    } cases[] = {
        {"zova_en", 2, 4, "Radio", "Signal strength setting", "Listening Area", "Middle", "Japan"},
        {"zova_rus", 3, 1, "Радио", "Уровень сигнала", "Территория", "Высокий", "Америка"},
        {"zova", 1, 7, "收音机", "信号强度设置", "收听地区", "低", nullptr},
        {"zova_en", 0, 3, "Radio", "Signal strength setting", "Listening Area", nullptr, "China"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " " + std::to_string(c.signal) + " " + std::to_string(c.area));
        TestBoard board;
        // The third word is the threshold and the fifth the area; the last two are the station
        // index and the volume step.
        prepare(board, fm_attr_file({0, 1, c.signal, 1, c.area, -1, 20}), c.theme);
        TTF_Font *font = nullptr;
        captured_stdout([&] {
            program_select(PROGRAM_FM_SETTINGS);
            sys_init();
            lang_value = get_sys_language();
            text_color = get_sys_text_color();
            // fmInit creates the records that fmReadEternalData fills, so it has to come first.
            ASSERT_EQ(fmInit(), 0);
            fmReadEternalData();
            ASSERT_EQ(sdlInit(), 0);
            fm_load_menu_pictures(nullptr);
        });
        // SDL_ttf can open a font only once it is started, hence after the setup. The size has to
        // equal the program's, because the text is compared pixel by pixel.
        font = TTF_OpenFont(board.path("/usr/share/fonts/vx31.ttf").c_str(), 15);
        ASSERT_NE(font, nullptr);

        // Rows are 27 lines high below a title of the same height, so row n starts at 27 * (n +
        // 1). With the focus on row 0 its text lies on the bar, and the other row's on the list
        // picture.
        fm_settings_draw_main(0);
        EXPECT_TRUE(shows_text(font, c.title, 0, 0, LIST));
        EXPECT_TRUE(shows_text(font, c.row0, 0, 27, BAR));
        EXPECT_TRUE(shows_text(font, c.row1, 0, 54, LIST));
        if (c.level) {
            EXPECT_TRUE(shows_text(font, c.level, 410, 27, BAR));
        } else {
            EXPECT_TRUE(plain(400, 27, 480, 54, BAR)) << "no word for a threshold outside 1 to 3";
        }
        if (c.area_word) {
            EXPECT_TRUE(shows_text(font, c.area_word, 410, 54, LIST));
        } else {
            EXPECT_TRUE(plain(400, 54, 480, 81, LIST)) << "no word for an area outside 1 to 4";
        }
        // Focus 3 puts the bar at 27 * 4 = 108, up to 135. Only the strip right of x = 440 is
        // compared, and the three rows above must show the list picture there.
        fm_settings_draw_area(3);
        EXPECT_TRUE(shows_text(font, c.row1, 0, 0, LIST));
        EXPECT_TRUE(plain(440, 27 * 4, 480, 27 * 5, BAR)) << "the focus on the fourth row";
        EXPECT_TRUE(plain(440, 27, 480, 27 * 4, LIST));

        TTF_CloseFont(font);
        captured_stdout([] {
            sdlDeinit();
            fmFini();
            fm_free_menu_pictures();
        });
    }
}

// Left Ctrl opens the focused row's page, or on such a page stores the focused value and returns;
// Left Alt goes back, and from the main page leaves the program. In the area 7 case the threshold
// page opens on Middle, and Down and Ctrl store 3. The area page has no row for 7 and keeps the
// focus on the third row, so Ctrl stores area 3.
TEST(FmSettings, KeysChooseTheThresholdAndTheAreaThatLeavingStores)
{
    struct Case {
        const char *what;
        int signal, area;  // stored
        std::vector<SDLKey> keys;
        int new_signal, new_area;
        // Each key clicks once, except the Left Alt that leaves the program: the eight keys of
        // "back keeps the value" give 7.
        int clicks;
    } cases[] = {
        {"leaving at once", 2, 3, {SDLK_LALT}, 2, 3, 0},
        {"Middle focused; the first row stores Low", 2, 3, {SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LALT}, 1, 3, 3},
        {"Japan", 3, 2, {SDLK_DOWN, SDLK_LCTRL, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT}, 3, 4, 5},
        {"up on the main page wraps to the area", 3, 2, {SDLK_UP, SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LALT}, 3, 1, 4},
        {"the threshold wraps", 3, 2, {SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT}, 1, 2, 3},
        {"back keeps the value", 2, 3, {SDLK_LCTRL, SDLK_DOWN, SDLK_LALT, SDLK_DOWN, SDLK_LCTRL, SDLK_UP, SDLK_LALT, SDLK_LALT},
         2, 3, 7},
        {"area 7: its page opens where the focus was",
         2, 7, {SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT}, 3, 3, 6},
        // The area page's fourth row is no row of the threshold page.
        {"threshold 7 after Japan: the threshold page opens on its first row",
         7, 4, {SDLK_DOWN, SDLK_LCTRL, SDLK_LALT, SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT}, 1, 4, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        board.write(FM_LIST_FILE, "not touched");
        prepare(board, fm_attr_file({0, 1, c.signal, 1, c.area, 4, 7}));
        ProgramRun run = run_settings(c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, c.new_signal, 1, c.new_area, 4, 7}));
        EXPECT_EQ(count_of(run.out, "sound effect is NULL!\n"), c.clicks);
        EXPECT_EQ(board.read(FM_LIST_FILE), "not touched");
        EXPECT_FALSE(board.exists("/board/tuner.log")) << "the settings never open the tuner";
    }
}

TEST(FmSettings, DefaultsAndQuitEvents)
{
    // A missing and a damaged file both lead to threshold 3, area 2, no station and volume 20.
    // Byte 30 lies in the seal, the last four of the file's 32 bytes, so the seven words before it
    // are intact and only the check can refuse them.
    struct Case {
        const char *what;
        std::string attr;
        // The keys behind the quit event would leave a trace if the main page went on after it: in
        // the last case Down, Ctrl, Up, Ctrl would store area 3 in place of 4.
        std::vector<SDLKey> keys, after_quit;
        std::vector<int32_t> written;
    } cases[] = {
        {"missing file", "", {SDLK_LALT}, {}, {0, 1, 3, 1, 2, -1, 20}},
        {"damaged file", fm_attr_file({0, 1, 1, 1, 4, -1, 9}).replace(30, 1, "x"), {SDLK_LALT}, {},
         {0, 1, 3, 1, 2, -1, 20}},
        // A quit event on a sub-page ends the program, which saves what was
        // chosen; the keys behind it are not taken (they would store Middle).
        {"quit on the area page", fm_attr_file({0, 1, 1, 1, 4, -1, 9}), {SDLK_DOWN, SDLK_LCTRL, SDLK_UP},
         {SDLK_UP, SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT}, {0, 1, 1, 1, 4, -1, 9}},
        {"quit after a choice", fm_attr_file({0, 1, 1, 1, 4, -1, 9}), {SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LCTRL},
         {SDLK_DOWN, SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LALT}, {0, 1, 3, 1, 4, -1, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board, c.attr);
        EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        for (SDLKey k : c.keys)
            press(k);
        push_quit();
        for (SDLKey k : c.after_quit)
            press(k);
        int status = -1;
        captured_stdout([&] { status = fm_settings_main(1, nullptr); });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file(c.written));
        // Drops whatever is still queued, so that keys the program did not take cannot reach the
        // next case.
        SDL_Quit();
    }
}

TEST(FmSettings, StartsAndEndsInOrderAndAFailedScreenSavesNothing)
{
    TestBoard board;
    prepare(board, fm_attr_file({0, 1, 1, 1, 4, -1, 9}));
    ProgramRun run = run_settings({SDLK_LALT});
    EXPECT_EQ(run.status, 0);
    // rfind from position 0 can match only at the very start, so this fixes the first messages and
    // their order, not merely their presence.
    EXPECT_EQ(run.out.rfind("-------set cur freq is--------- 432\naudosd close!\ngo to fm  setting!\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("sys vol is 20\naudosd open!\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-------set cur freq is--------- 144\n"), std::string::npos);
    EXPECT_EQ(board.read("/proc/jz/lcd_flush").substr(0, 1), "0");
    // SDL being fully down also matters for the second half: the driver name is read when the
    // video part starts, so the bad name below takes effect only from this state.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);

    board.write(FM_ATTR_FILE, fm_attr_file({0, 1, 2, 1, 1, -1, 9}));
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    int status = -1;
    std::string out = captured_stdout([&] { status = fm_settings_main(1, nullptr); });
    // The environment belongs to the whole test process, so later tests need the dummy driver
    // back.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("fm main menu init fail!\n"), std::string::npos) << out;
    EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 2, 1, 1, -1, 9}));
}

// A second thread plays the user, because fm_settings_main holds this one until the program is
// left. With SndVol 60 the amplifier goes off at the start, on once the volume is set, off at the
// battery tick and on again at the key; leaving adds no message.
TEST(FmSettings, TheAmplifierIsOnFromAKeyToTheNextBatteryTick)
{
    struct Case {
        int sndvol;
        const char *messages;
        const char *after_key;
    } cases[] = {
        {60, "audosd close!\naudosd open!\naudosd close!\naudosd open!\n", "1"},
        {0, "audosd close!\n", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sndvol);
        TestBoard board;
        SteppedClock clock;
        prepare(board, "", "zova_en", c.sndvol);
        std::string after_key;
        EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        std::thread keys([&] {
            auto amplifier_is = [&](const char *state) { return board.read("/proc/jz/amp").substr(0, 1) == state; };
            auto flushing = [&] { return board.read("/proc/jz/lcd_flush").substr(0, 1) == "1"; };
            // lcd_flush turning 1 shows that the program is up; the wait gives up after 400 * 5
            // ms, two seconds of real time.
            for (int i = 0; i < 400 && !flushing(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Past the tick: with SndVol 0 the amplifier was never on.
            if (c.sndvol > 0)
                EXPECT_TRUE(clock.step_until(BATTERY_TICK_MS + 400, [&] { return amplifier_is("0"); }));
            else
                clock.step(BATTERY_TICK_MS + 400);
            press(SDLK_UP);
            // Allows up to ten seconds for the program to take the key; at SndVol 0 there is no
            // switch to wait for.
            for (int i = 0; c.sndvol > 0 && i < 2000 && !amplifier_is("1"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Read before Left Alt is pressed, so that nothing done on leaving can change the
            // answer.
            after_key = board.read("/proc/jz/amp").substr(0, 1);
            press(SDLK_LALT);
        });
        int status = -1;
        std::string out = captured_stdout([&] { status = fm_settings_main(1, nullptr); });
        // after_key is written by the other thread, so it may be read only after the join.
        keys.join();
        EXPECT_EQ(status, 0);
        std::istringstream lines(out);
        std::string line, amp;
        while (std::getline(lines, line))
            if (line.find("audosd") != std::string::npos)
                amp += line + "\n";
        EXPECT_EQ(amp, c.messages);
        EXPECT_EQ(after_key, c.after_key);
    }
}
