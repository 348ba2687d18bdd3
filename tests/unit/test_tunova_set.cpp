// The music settings program, run in-process on a fresh board: keys are
// queued with SDL_PushEvent, and the test reads what the program left behind
// (the attributes file, the kernel files, its messages) and its screen.
#include "ap_attr.h"
#include "battery_tick.h"
#include "music_settings.h"
#include "pictures.h"
#include "playlist.h"
#include "program.h"
#include "screen_text.h"
#include "sealed_files.h"
#include "settings.h"
#include "sound_screen.h"
#include "sdl_events.h"
#include "stepped_clock.h"
#include "test_board.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const CPU_SPEED = "/sys/devices/system/cpu/cpu0/cpufreq/scaling_setspeed";
const char *const LCD_FLUSH = "/proc/jz/lcd_flush";
const char *const BACKLIGHT = "/proc/jz/lcd_backlight";
const char *const AMPLIFIER = "/proc/jz/amp";
const char *const WALLPAPER = "/usr/local/dmenu/wallpapers/wallp.png";

// Opaque colours whose components are 0 or 255 survive the conversions to
// the 16-bit screen exactly.
const SDL_Color WALL = {255, 0, 0, 0}, LIST = {0, 255, 0, 0}, BAR = {0, 0, 255, 0}, GAUGE = {0, 0, 0, 0};

// The launcher's settings file in `language` (its theme word), with its
// checksum file.
void launcher_settings(const TestBoard &board, const char *theme, const std::string &lines)
{
    std::string text = std::string("Theme = \"") + theme + "\"\n" + lines;
    write_launcher_settings(board, text);
}

// A board the program can start on: font, pictures in plain colours, the
// launcher's settings (English, SndVol 60, white text, sounds where none
// are) and the attributes folder.
void prepare(const TestBoard &board, const char *theme = "zova_en", const std::string &lines = "SndVol = 60\n")
{
    board.put_font();
    put_picture(board, WALLPAPER, 480, 272, WALL);
    put_picture(board, "/usr/local/apps/tunova/res/list_bottom.png", 480, 272, LIST);
    put_picture(board, "/usr/local/apps/tunova/res/rev.png", 480, 27, BAR);
    for (const char *name : {"charge_b", "batzero_b", "batfull_b"})
        put_picture(board, (std::string("/usr/local/apps/tunova/res/") + name + ".png").c_str(), 32, 22, GAUGE);
    launcher_settings(board, theme, "FontColor = \"#FFFFFF\"\nSound = \"/nosounds/\"\n" + lines);
    board.write("/usr/etc/ap/keep", "");
}

void push_keys(const std::vector<SDLKey> &keys)
{
    for (SDLKey k : keys)
        press(k);
}

struct ProgramRun {
    int status;
    std::string out;
};

// The program with `queue` filling its event queue before it starts: the
// video side of SDL is up already, so the queue survives the program's own
// SDL_Init and is read by its first loop.
template <class Queue> ProgramRun run_program(Queue queue)
{
    EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    queue();
    ProgramRun run{};
    run.out = captured_stdout([&] { run.status = tunova_set_main(1, nullptr); });
    return run;
}

ProgramRun run_with_keys(const std::vector<SDLKey> &keys)
{
    return run_program([&] { push_keys(keys); });
}

void wait_for(const TestBoard &board, const char *device_path, const std::string &content)
{
    for (int i = 0; i < 2000 && board.read(device_path) != content; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(board.read(device_path), content) << device_path;
}

// The program's messages about the amplifier, in order.
std::string amplifier_messages(const std::string &out)
{
    std::istringstream lines(out);
    std::string line, picked;
    while (std::getline(lines, line))
        if (line.find("audosd") != std::string::npos)
            picked += line + "\n";
    return picked;
}

// ---- Screen checks ----

Uint32 screen_colour(SDL_Color c) { return SDL_MapRGB(screen->format, c.r, c.g, c.b); }

// Whether the screen shows exactly `text` with its top-left corner at
// (x, y) over a plain `base` colour: the text is rendered alike on a scratch
// surface and compared pixel by pixel.
testing::AssertionResult shows_text(TTF_Font *font, const char *text, int x, int y, SDL_Color base)
{
    return screen_shows(draw_text(text, font, get_sys_text_color()), text, x, y, base);
}

int text_width(TTF_Font *font, const char *text)
{
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text, &w, &h);
    return w;
}

}  // namespace

TEST(MusicSettings, MenusShowTheTitlesTheModesAndTheHighlight)
{
    struct Case {
        const char *theme;
        int language;
        int stored_mode;
        const char *title, *entry;
    } cases[] = {
        {"zova_en", LANG_ENGLISH, PLAYMODE_SHUFFLE, "Music Set", "Play mode"},
        {"zova_spain", LANG_SPANISH, PLAYMODE_SINGLE, "Music Set", "Modo de reproducción"},
        {"zova", LANG_CHINESE, PLAYMODE_LOOP, "音乐设置", "播放模式"},
        {"zova_rus", LANG_RUSSIAN, PLAYMODE_SINGLE_REPEAT, "Настройки", "Порядок воспроизведения"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theme);
        TestBoard board;
        prepare(board, c.theme);
        board.write(AP_ATTR_FILE, attr_file({15, 0, 0, c.stored_mode, 0}));
        program_select(PROGRAM_TUNOVA_SET);
        captured_stdout([] {
            ASSERT_EQ(set_video_init(), 0);
            ASSERT_EQ(set_modules_init(), 0);
        });
        ASSERT_NE(screen, nullptr);
        TTF_Font *font = TTF_OpenFont(board.path("/usr/share/fonts/vx31.ttf").c_str(), 15);
        ASSERT_NE(font, nullptr);

        // Main menu: the stored mode's name ends at x 475 on the entry line.
        EXPECT_EQ(captured_stdout([] { draw_ap_set_menu(screen, 0); }), "go to ap draw cartoon!\n");
        EXPECT_TRUE(shows_text(font, c.title, 3, 0, LIST));
        EXPECT_TRUE(shows_text(font, c.entry, 5, 27, BAR));
        const char *name = playmode_names[c.stored_mode][c.language];
        EXPECT_TRUE(shows_text(font, name, 475 - text_width(font, name), 27, BAR));
        for (int x = 475; x < 480; ++x)
            EXPECT_EQ(screen_pixel(x, 40), screen_colour(BAR)) << x;
        EXPECT_EQ(screen_pixel(300, 60), screen_colour(LIST));

        // Sub-menu: its title, the five names, the highlight on the cursor's
        // line only.
        EXPECT_EQ(captured_stdout([&] { draw_playmode_submenu(screen, c.stored_mode); }), "");
        EXPECT_TRUE(shows_text(font, c.entry, 3, 0, LIST));
        for (int mode = 0; mode < PLAYMODE_COUNT; ++mode) {
            SDL_Color base = mode == c.stored_mode ? BAR : LIST;
            EXPECT_TRUE(shows_text(font, playmode_names[mode][c.language], 5, 27 + 27 * mode, base)) << mode;
            EXPECT_EQ(screen_pixel(470, 27 + 27 * mode + 13), screen_colour(base)) << mode;
        }

        TTF_CloseFont(font);
        captured_stdout(set_deinit_all);
    }
}

TEST(MusicSettings, WithoutAScreenNothingIsDrawn)
{
    TestBoard board;
    program_select(PROGRAM_TUNOVA_SET);
    EXPECT_EQ(captured_stdout([] { draw_ap_set_menu(nullptr, 0); }),
              "go to ap draw cartoon!\ncreate screen failed!\n");
    EXPECT_EQ(captured_stdout([] { draw_playmode_submenu(nullptr, 0); }), "create screen failed!\n");
}

TEST(MusicSettings, KeysChooseThePlayModeThatLeavingStores)
{
    // Stored: volume 23, sound field 3, equaliser 5, mode Shuffle (2),
    // reserved 7. Only the mode may change; everything else is written back
    // as it was read.
    struct Case {
        const char *what;
        std::vector<SDLKey> keys;
        int stored_mode;
    } cases[] = {
        {"leaving at once", {SDLK_LALT}, 2},
        {"keys of the sub-menu do nothing in the main menu", {SDLK_UP, SDLK_DOWN, SDLK_TAB, SDLK_LALT}, 2},
        {"the sub-menu opens on the stored mode", {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT}, 2},
        {"up once", {SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LALT}, 1},
        {"up wraps from the first to the last", {SDLK_LCTRL, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_LCTRL, SDLK_LALT}, 4},
        {"down wraps from the last to the first",
         {SDLK_LCTRL, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT},
         0},
        {"cancel keeps the mode", {SDLK_LCTRL, SDLK_DOWN, SDLK_DOWN, SDLK_LALT, SDLK_LALT}, 2},
        {"the cursor stays where a cancel left it",
         {SDLK_LCTRL, SDLK_DOWN, SDLK_DOWN, SDLK_LALT, SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT},
         4},
        {"a second visit starts from the chosen mode",
         {SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LALT},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        board.write(AP_ATTR_FILE, attr_file({23, 3, 5, 2, 7}));
        ProgramRun run = run_with_keys(c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({23, 3, 5, c.stored_mode, 7}));
    }
}

// The window's close button and SIGTERM (which SDL turns into the same quit
// event) end the program from either menu, with the save it makes at the
// leave key: what was chosen is kept, a cursor moved in the sub-menu is not.
TEST(MusicSettings, AQuitEventEndsTheProgramWithItsSaveFromEitherMenu)
{
    struct Case {
        const char *what;
        std::vector<SDLKey> keys_before;
        bool by_signal;
        int32_t stored_mode;
    } cases[] = {
        {"close button in the main menu", {}, false, 2},
        {"close button in the sub-menu", {SDLK_LCTRL, SDLK_DOWN}, false, 2},
        {"SIGTERM in the sub-menu", {SDLK_LCTRL, SDLK_DOWN}, true, 2},
        {"SIGTERM after a choice", {SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL}, true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        board.write(AP_ATTR_FILE, attr_file({15, 0, 0, 2, 0}));
        ProgramRun run = run_program([&] {
            push_keys(c.keys_before);
            if (c.by_signal)
                raise(SIGTERM);  // SDL's handler queues the quit event
            else
                push_quit();
            // Keys after the quit are never read: the program has ended.
            push_keys({SDLK_LCTRL, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT});
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({15, 0, 0, c.stored_mode, 0}));
        EXPECT_NE(run.out.find("go  out  tunova!"), std::string::npos);
        EXPECT_EQ(board.read(LCD_FLUSH), kernel_record("0"));
    }
}

TEST(MusicSettings, TheAttributesFileIsAlwaysRewritten)
{
    struct Case {
        const char *what;
        std::string file;  // empty: no file
        std::vector<SDLKey> keys;
        std::vector<int32_t> written;
    } cases[] = {
        {"missing", "", {SDLK_LALT}, {15, 0, 0, 1, 0}},
        {"damaged", attr_file({23, 0, 0, 2, 0}).replace(0, 1, 1, '\x18'), {SDLK_LALT}, {15, 0, 0, 1, 0}},
        {"unknown mode kept", attr_file({15, 0, 0, 9, 0}), {SDLK_LALT}, {15, 0, 0, 9, 0}},
        {"unknown mode: the cursor starts on the first line",
         attr_file({15, 0, 0, 9, 0}),
         {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT},
         {15, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        if (!c.file.empty())
            board.write(AP_ATTR_FILE, c.file);
        ProgramRun run = run_with_keys(c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file(c.written));
        EXPECT_FALSE(board.exists(std::string(AP_ATTR_FILE) + ".tmp"));
    }
}

TEST(MusicSettings, StartsAndEndsInOrder)
{
    TestBoard board;
    prepare(board);
    ProgramRun run = run_with_keys({SDLK_LALT});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("welcome to tunova!\n-------set cur freq is--------- 432\naudosd close!\n", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("sys vol is 20\naudosd open!\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("go to ap draw cartoon!\n-------set cur freq is--------- 144\n"), std::string::npos)
        << run.out;
    const std::string ending = "De-initializinggo  out  tunova!\n";
    ASSERT_GE(run.out.size(), ending.size());
    EXPECT_EQ(run.out.substr(run.out.size() - ending.size()), ending) << run.out;
    EXPECT_EQ(board.read(CPU_SPEED), kernel_record("144000"));
    EXPECT_EQ(board.read(LCD_FLUSH), kernel_record("0"));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST(MusicSettings, AFailedSetUpEndsWithStatusOneWithoutWriting)
{
    TestBoard board;
    prepare(board);
    board.write(AP_ATTR_FILE, attr_file({23, 0, 0, 2, 0}));
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    int status = -1;
    std::string out = captured_stdout([&] { status = tunova_set_main(1, nullptr); });
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("sdl init failed!\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 17), "go  out  tunova!\n");
    EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({23, 0, 0, 2, 0}));
}

TEST(MusicSettings, APictureThatCannotBeLoadedIsLeftOutAndTheChoiceIsSaved)
{
    struct Case {
        const char *what;
        std::function<void(const TestBoard &)> spoil;
        std::string failed;  // the picture named in the message
    } cases[] = {
        {"missing highlight bar", [](const TestBoard &b) { b.remove("/usr/local/apps/tunova/res/rev.png"); },
         "/usr/local/apps/tunova/res/rev.png"},
        {"garbled wallpaper", [](const TestBoard &b) { b.write(WALLPAPER, "BM\x10garbage"); }, WALLPAPER},
        {"wallpaper path longer than the setting holds",
         [](const TestBoard &b) {
             launcher_settings(b, "zova_en", "Background = \"/" + std::string(400, 'w') + ".png\"\n");
         },
         "/" + std::string(254, 'w')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        board.write(AP_ATTR_FILE, attr_file({23, 0, 0, 2, 0}));
        c.spoil(board);
        ProgramRun run = run_with_keys({SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("failed load to " + c.failed), std::string::npos) << run.out;
        EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({23, 0, 0, 3, 0}));
    }
}

TEST(MusicSettings, TheAmplifierIsOnOnlyAfterAKeyAndOnlyWithASystemVolume)
{
    // Start-up switches it off, the key-click volume on; the 3-second tick
    // switches it off again and the next key back on, unless SndVol is 0.
    // Leaving switches it off, although the leave key's click switched it on.
    struct Case {
        int sndvol;
        const char *messages;
        const char *amplifier_after_key;
    } cases[] = {
        {60, "audosd close!\naudosd open!\naudosd close!\naudosd open!\naudosd close!\n", "1"},
        {0, "audosd close!\n", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sndvol);
        TestBoard board;
        SteppedClock clock;
        prepare(board, "zova_en", "SndVol = " + std::to_string(c.sndvol) + "\n");
        std::string amplifier_after_key;
        std::thread keys;
        ProgramRun run = run_program([&] {
            keys = std::thread([&] {
                wait_for(board, CPU_SPEED, kernel_record("144000"));  // the menu is up
                auto amplifier_is = [&](const char *state) { return board.read(AMPLIFIER) == kernel_record(state); };
                // Past the tick: with SndVol 0 the amplifier was never on.
                if (c.sndvol > 0)
                    EXPECT_TRUE(clock.step_until(BATTERY_TICK_MS + 400, [&] { return amplifier_is("0"); }));
                else
                    clock.step(BATTERY_TICK_MS + 400);
                push_keys({SDLK_UP});
                if (c.sndvol > 0)
                    wait_for(board, AMPLIFIER, kernel_record("1"));
                amplifier_after_key = board.read(AMPLIFIER);
                push_keys({SDLK_LALT});
            });
        });
        keys.join();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(amplifier_messages(run.out), c.messages);
        EXPECT_EQ(amplifier_after_key, kernel_record(c.amplifier_after_key));
        EXPECT_EQ(board.read(AMPLIFIER), kernel_record("0"));
    }
}

TEST(MusicSettings, AKeyOnADarkScreenOnlyLightsItUp)
{
    TestBoard board;
    prepare(board, "zova_en", "SndVol = 60\nBright = 70\nDimmerDelay = 1\n");
    board.write(AP_ATTR_FILE, attr_file({15, 0, 0, 2, 0}));
    std::thread keys;
    ProgramRun run = run_program([&] {
        keys = std::thread([&] {
            wait_for(board, CPU_SPEED, kernel_record("144000"));
            wait_for(board, BACKLIGHT, kernel_record("0"));
            // The first key only wakes the screen; had it opened the
            // sub-menu, the second would choose Shuffle again and the last
            // two would cancel and leave.
            push_keys({SDLK_LCTRL, SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_LALT, SDLK_LALT});
        });
    });
    keys.join();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(board.read(BACKLIGHT), kernel_record("70"));
    EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({15, 0, 0, 1, 0}));
}
