// The video settings program, run in-process on a fresh board from its own
// folder: keys are queued with SDL_PushEvent; the test reads the settings
// file it leaves, its messages and its page, compared pixel for pixel with a
// page drawn here from the places the layout gives.
#include "vidset.h"
#include "board.h"
#include "pictures.h"
#include "sdl_events.h"
#include "sound_screen.h"
#include "special_files.h"
#include "test_board.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const VIDSET_DIR = "/usr/local/apps/vidset";
const char *const CONF = "/usr/etc/mplayer/vidset.conf";
const char *const FONT = "/usr/share/fonts/vx31.ttf";
const char *const LCD_FLUSH = "/proc/jz/lcd_flush";

// The page and the list in one colour (the list is drawn translucent over
// the page), the focus bar in another.
const SDL_Color LIST = {0, 0, 255, 0}, BAR = {255, 0, 0, 0};

// A board vidset starts on: the font, plain pictures, the launcher's first
// line naming `theme` (no checksum: vidset does not look at it), the
// settings folder.
void prepare(const TestBoard &board, const char *theme = "zova_en")
{
    board.put_font();
    std::string themes = std::string(VIDSET_DIR) + "/themes/";
    put_picture(board, themes + "backgroud.png", 480, 272, LIST);
    put_picture(board, themes + "list_bottom.png", 480, 272, LIST);
    put_picture(board, themes + "set_bar_focus.png", 480, 27, BAR);
    if (theme)
        board.write("/usr/etc/dmenu/dmenu.ini", std::string("Theme = \"") + theme + "\"\nSound = \"/nosounds/\"\n");
    board.write("/usr/etc/mplayer/keep", "");
    board.remove("/usr/etc/mplayer/keep");
}

// Runs `fn` from the program's folder.
template <class Fn> void in_folder(const TestBoard &board, Fn fn)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(board.path(VIDSET_DIR).c_str()), 0);
    fn();
    ASSERT_EQ(chdir(cwd), 0);
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// The whole program with `keys` queued before it starts (the video side of
// SDL is up already, so the queue survives the program's own SDL_Init).
ProgramRun run_with_keys(const TestBoard &board, const std::vector<SDLKey> &keys)
{
    ProgramRun run;
    in_folder(board, [&] {
        run.err = captured_stderr([&] {
            run.out = captured_stdout([&] {
                EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
                for (SDLKey k : keys)
                    press(k);
                run.status = vidset_main();
            });
        });
    });
    return run;
}

// The same in a child process, for a program that ends the process.
// Sets or clears the file system's immutable flag of a host path.
bool set_immutable(const std::string &host_path, bool on)
{
    int fd = open(host_path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

ProgramRun run_in_child(const TestBoard &board)
{
    ProgramRun run;
    in_folder(board, [&] {
        run.err = captured_stderr([&] {
            run.out = captured_stdout([&] {
                run.status = exit_status_of([] {
                    EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
                    press(SDLK_LALT);
                    int status = vidset_main();
                    fflush(nullptr);
                    _exit(status);
                });
            });
        });
    });
    return run;
}

// ---- The page ----

struct Layout {
    int row_y[2];
    int value_x;
};

struct Texts {
    const char *names[2];
    const char *values[2];
};

// Whether the screen is exactly the page: the list colour, the focus bar's
// 27 rows under the focused row, and each row's value then name in white,
// drawn in the program's order.
testing::AssertionResult shows_page(const TestBoard &board, const Layout &at, int focused, const Texts &t)
{
    const SDL_PixelFormat *f = screen->format;
    SDL_Surface *page = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    // The pictures keep their 480 x 272 design size on any screen.
    SDL_FillRect(page, nullptr, SDL_MapRGB(page->format, 0, 0, 0));
    SDL_Rect design = {0, 0, 480, 272};
    SDL_FillRect(page, &design, SDL_MapRGB(page->format, LIST.r, LIST.g, LIST.b));
    // The bar is translucent: its colour on the page is taken from the
    // screen, at its right-hand end where no text reaches.
    int bar_y = at.row_y[focused];
    int bar_end = screen->w < 480 ? screen->w : 480;
    Uint32 bar = static_cast<const Uint16 *>(screen->pixels)[(bar_y + 1) * (screen->pitch / 2) + bar_end - 1];
    Uint32 list = SDL_MapRGB(page->format, LIST.r, LIST.g, LIST.b);
    if (bar == list || bar == SDL_MapRGB(page->format, BAR.r, BAR.g, BAR.b))
        return testing::AssertionFailure() << "no translucent focus bar at row " << focused;
    TTF_Init();
    TTF_Font *font = TTF_OpenFont(board.path(FONT).c_str(), 18);
    for (int r = 0; r < 2; ++r) {
        if (r == focused) {
            SDL_Rect band = {0, Sint16(bar_y), Uint16(bar_end), 27};
            SDL_FillRect(page, &band, bar);
        }
        const char *texts[2] = {t.values[r], t.names[r]};
        int xs[2] = {at.value_x, 0};
        for (int i = 0; i < 2; ++i) {
            if (!texts[i][0])
                continue;
            SDL_Surface *s = TTF_RenderUTF8_Blended(font, texts[i], SDL_Color{255, 255, 255, 0});
            SDL_Rect place = {Sint16(xs[i]), Sint16(at.row_y[r]), 0, 0};
            SDL_BlitSurface(s, nullptr, page, &place);
            SDL_FreeSurface(s);
        }
    }
    TTF_CloseFont(font);
    TTF_Quit();
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x)
            if (static_cast<const Uint16 *>(page->pixels)[y * (page->pitch / 2) + x] !=
                static_cast<const Uint16 *>(screen->pixels)[y * (screen->pitch / 2) + x]) {
                if (!differing++) {
                    first_x = x;
                    first_y = y;
                }
            }
    SDL_FreeSurface(page);
    if (differing)
        return testing::AssertionFailure() << differing << " pixels differ from the page, the first at (" << first_x
                                           << ", " << first_y << ")";
    return testing::AssertionSuccess();
}

const Layout LAYOUT_480 = {{27, 54}, 205};

}  // namespace

TEST(Vidset, TheFirstRunShowsFullScreenAndOnAndWritesThreeLines)
{
    TestBoard board;
    prepare(board);
    std::string out, conf_at_start, flush_at_start;
    testing::AssertionResult page = testing::AssertionFailure();
    int status = -1;
    in_folder(board, [&] {
        // What is taken while the output is captured is checked afterwards.
        out = captured_stdout([&] {
            if (vidset_start() != 0)
                return;
            conf_at_start = board.read(CONF);
            flush_at_start = board.read(LCD_FLUSH);
            page = shows_page(board, LAYOUT_480, 0, {{"DISPLAYMODE", "CONTINUE"}, {"FULL SCREEN", "ON"}});
            press(SDLK_LALT);
            vidset_key_loop();
            status = vidset_exit();
        });
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(conf_at_start, "") << "created empty at once";
    EXPECT_EQ(flush_at_start, "1");
    EXPECT_TRUE(page);
    EXPECT_EQ(board.read(CONF), "Displaymode=FULL SCREEN\nLastPlayPos=0\nVolume=45\n");
    EXPECT_FALSE(board.exists(std::string(CONF) + ".tmp"));
    EXPECT_EQ(board.read(LCD_FLUSH), "0");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    EXPECT_NE(out.find("Sound Init Ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("vidset: saving display mode FULL SCREEN\n"), std::string::npos) << out;
}

TEST(Vidset, KeysChangeTheValuesThatLeavingStores)
{
    struct Case {
        const char *what;
        const char *mode, *resume;  // in the file at start
        std::vector<SDLKey> keys;
        const char *saved_mode, *saved_resume;
    } cases[] = {
        {"left from FIT SCREEN wraps to FULL SCREEN", "FIT SCREEN", "0", {SDLK_LEFT}, "FULL SCREEN", "0"},
        {"right from FULL SCREEN wraps to FIT SCREEN", "FULL SCREEN", "0", {SDLK_RIGHT}, "FIT SCREEN", "0"},
        {"right twice from FIT SCREEN", "FIT SCREEN", "1", {SDLK_RIGHT, SDLK_RIGHT}, "FULL SCREEN", "1"},
        {"left from REAL SIZE", "REAL SIZE", "0", {SDLK_LEFT}, "FIT SCREEN", "0"},
        {"the select key goes on", "FIT SCREEN", "0", {SDLK_LCTRL}, "REAL SIZE", "0"},
        {"right toggles CONTINUE", "FIT SCREEN", "0", {SDLK_DOWN, SDLK_RIGHT}, "FIT SCREEN", "1"},
        {"left toggles it too", "FIT SCREEN", "1", {SDLK_DOWN, SDLK_LEFT}, "FIT SCREEN", "0"},
        {"and back again", "FIT SCREEN", "0", {SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL}, "FIT SCREEN", "0"},
        {"up also moves to the other row", "REAL SIZE", "1", {SDLK_UP, SDLK_RIGHT, SDLK_UP, SDLK_RIGHT}, "FULL SCREEN",
         "0"},
        {"other keys change nothing", "REAL SIZE", "1", {SDLK_TAB, SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE}, "REAL SIZE",
         "1"},
        {"a value outside the row's is taken back to 0", "REAL SIZE", "2", {SDLK_DOWN, SDLK_RIGHT}, "REAL SIZE", "0"},
        {"and kept when not changed", "REAL SIZE", "-3", {}, "REAL SIZE", "-3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        board.write(CONF, std::string("Displaymode=") + c.mode + "\nLastPlayPos=" + c.resume + "\nVolume=30\n");
        std::vector<SDLKey> keys = c.keys;
        keys.push_back(SDLK_LALT);
        ProgramRun run = run_with_keys(board, keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(board.read(CONF),
                  std::string("Displaymode=") + c.saved_mode + "\nLastPlayPos=" + c.saved_resume + "\nVolume=30\n");
    }
}

TEST(Vidset, KeysQueuedBehindTheBackKeyStillCount)
{
    TestBoard board;
    prepare(board);
    board.write(CONF, "Displaymode=FIT SCREEN\nLastPlayPos=0\n");
    ProgramRun run = run_with_keys(board, {SDLK_LALT, SDLK_RIGHT, SDLK_DOWN, SDLK_RIGHT});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(board.read(CONF), "Displaymode=REAL SIZE\nLastPlayPos=1\n");
}

// A quit event (a shutdown's SIGTERM, the window closed) leaves as the back
// key does, with the save.
TEST(Vidset, AQuitEventLeavesWithTheSave)
{
    TestBoard board;
    prepare(board);
    board.write(CONF, "Displaymode=FIT SCREEN\nLastPlayPos=0\nsubtitles=on\n");
    ProgramRun run;
    in_folder(board, [&] {
        run.out = captured_stdout([&] {
            EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
            press(SDLK_RIGHT);
            push_quit();
            run.status = vidset_main();
        });
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(board.read(CONF), "Displaymode=REAL SIZE\nLastPlayPos=0\nsubtitles=on\n");
}

TEST(Vidset, OtherPairsAreKeptInTheirOrder)
{
    struct Case {
        const char *what;
        std::string file, saved;
    } cases[] = {
        {"pairs around the two",
         "# the video player's\nsubtitles=on\nDisplaymode = REAL SIZE\n\nfont=wqy  \nLastPlayPos=1\nVolume=30\nz=\n",
         "subtitles=on\nDisplaymode=REAL SIZE\nfont=wqy  \nLastPlayPos=1\nVolume=30\nz=\n"},
        {"missing keys come last; no Volume is added", "x=1\r\n", "x=1\nDisplaymode=FIT SCREEN\nLastPlayPos=0\n"},
        {"an unknown mode shows and saves FIT SCREEN", "Displaymode=WIDE\nLastPlayPos=0\n",
         "Displaymode=FIT SCREEN\nLastPlayPos=0\n"},
        {"an empty file", "", "Displaymode=FIT SCREEN\nLastPlayPos=0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        board.write(CONF, c.file);
        ProgramRun run = run_with_keys(board, {SDLK_LALT});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(board.read(CONF), c.saved);
    }
}

// A file that cannot be read whole (here: over the 1 MiB bound of a read)
// is never replaced by what little the program knows of it.
TEST(Vidset, AFileThatCannotBeReadWholeIsLeftAsItIs)
{
    TestBoard board;
    prepare(board);
    std::string file = "Displaymode=REAL SIZE\nsubtitles=on\nLastPlayPos=1\n";
    while (file.size() <= (size_t(1) << 20))
        file += "# the video player's notes, kept as they are\n";
    board.write(CONF, file);
    ProgramRun run = run_with_keys(board, {SDLK_RIGHT, SDLK_LALT});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(board.read(CONF) == file) << "the file was rewritten";
    EXPECT_NE(run.out.find("vidset: /usr/etc/mplayer/vidset.conf was not read whole and is left as it is\n"),
              std::string::npos)
        << run.out;
}

TEST(Vidset, TheTextLanguageFollowsTheLaunchersTheme)
{
    const Texts chinese = {{"输出模式", "断点续播"}, {"实际大小", "关"}};
    const Texts english = {{"DISPLAYMODE", "CONTINUE"}, {"REAL SIZE", "OFF"}};
    const Texts russian = {{"Режим", "Продолжить"}, {"Настоящий размер", "Отключен"}};
    struct Case {
        const char *theme;  // null: no launcher file
        const Texts &texts;
    } cases[] = {
        {"zova", chinese},       {"zova_en", english},   {"zova_jap", russian}, {"zova_spain", russian},
        {"zova_rus", russian},   {"zova_fr", english},   {nullptr, english},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theme ? c.theme : "no launcher file");
        TestBoard board;
        prepare(board, c.theme);
        board.write(CONF, "Displaymode=REAL SIZE\nLastPlayPos=1\n");
        in_folder(board, [&] {
            ASSERT_EQ(vidset_start(), 0);
            EXPECT_TRUE(shows_page(board, LAYOUT_480, 0, c.texts));
            press(SDLK_DOWN);
            press(SDLK_LALT);
            vidset_key_loop();
            EXPECT_TRUE(shows_page(board, LAYOUT_480, 1, c.texts)) << "the focus on the second row";
            vidset_exit();
        });
    }
    // A carriage return before the line end names no theme.
    TestBoard board;
    prepare(board, nullptr);
    board.write("/usr/etc/dmenu/dmenu.ini", "Theme = \"zova\"\r\n");
    EXPECT_EQ(read_language("/usr/etc/dmenu/dmenu.ini"), 1);
}

TEST(Vidset, RowsAndValuesArePlacedOnTheFramebuffersSize)
{
    struct Case {
        const char *width, *height;
        Layout layout;
    } cases[] = {
        {"320", "240", {{23, 47}, 136}},
        {"480", "272", LAYOUT_480},
        {"800", "480", {{47, 95}, 341}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        TestBoard board;
        prepare(board);
        board_state_set("fb0", "width", c.width);
        board_state_set("fb0", "height", c.height);
        in_folder(board, [&] {
            ASSERT_EQ(vidset_start(), 0);
            EXPECT_EQ(screen->w, atoi(c.width));
            EXPECT_EQ(screen->h, atoi(c.height));
            EXPECT_TRUE(shows_page(board, c.layout, 0, {{"DISPLAYMODE", "CONTINUE"}, {"FULL SCREEN", "ON"}}));
            press(SDLK_DOWN);
            press(SDLK_RIGHT);
            press(SDLK_LALT);
            vidset_key_loop();
            EXPECT_TRUE(shows_page(board, c.layout, 1, {{"DISPLAYMODE", "CONTINUE"}, {"FULL SCREEN", "OFF"}}));
            vidset_exit();
        });
        EXPECT_EQ(board.read(CONF), "Displaymode=FULL SCREEN\nLastPlayPos=1\nVolume=45\n");
    }
}

TEST(Vidset, Failures)
{
    struct Case {
        const char *what;
        void (*spoil)(const TestBoard &);
        int status;
        const char *out;  // a line the program prints
        const char *err;
        const char *conf;  // the file afterwards; null: none
    } cases[] = {
        {"no framebuffer", [](const TestBoard &b) { b.remove("/dev/fb0"); }, 1, "", "Error opening /dev/fb0\n", ""},
        {"a framebuffer of another visual", [](const TestBoard &) { board_state_set("fb0", "visual", "3"); }, 1, "",
         "non-TRUE/DIRECT-COLOR visuals (0x3) not supported by this demo.\n", ""},
        {"a settings folder that cannot take the file", [](const TestBoard &b) { b.remove("/usr/etc/mplayer"); }, 0,
         "creat the config file fail\n", "", nullptr},
        {"no font", [](const TestBoard &b) { b.remove(FONT); }, 0, "TTF  font open fail\n", "", ""},
        {"no pictures: the page without them",
         [](const TestBoard &b) {
             for (const char *p : {"backgroud", "list_bottom", "set_bar_focus"})
                 b.remove(std::string(VIDSET_DIR) + "/themes/" + p + ".png");
         },
         0, "vidset: saving display mode FULL SCREEN\n", "", "Displaymode=FULL SCREEN\nLastPlayPos=0\nVolume=45\n"},
        {"a file that cannot be replaced keeps the old one",
         [](const TestBoard &b) {
             b.write(CONF, "Displaymode=REAL SIZE\n");
             // No new name can be made in the folder, not even by root.
             ASSERT_TRUE(set_immutable(b.path("/usr/etc/mplayer"), true));
         },
         0, "config: Failed opening /usr/etc/mplayer/vidset.conf for write access.\n", "", "Displaymode=REAL SIZE\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        c.spoil(board);
        ProgramRun run = run_in_child(board);
        set_immutable(board.path("/usr/etc/mplayer"), false);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_EQ(run.err, c.err);
        if (c.conf) {
            EXPECT_EQ(board.read(CONF), c.conf);
        } else {
            EXPECT_FALSE(board.exists(CONF));
        }
    }
}

TEST(Vidset, TheBuildsPicturesFitThePage)
{
    TestBoard board;
    board.put_artwork();
    struct Picture {
        const char *name;
        int w, h;
    } pictures[] = {{"backgroud.png", 480, 272}, {"list_bottom.png", 480, 272}, {"set_bar_focus.png", 480, 27}};
    for (const Picture &p : pictures) {
        SDL_Surface *s = IMG_Load(board.path(std::string(VIDSET_DIR) + "/themes/" + p.name).c_str());
        ASSERT_NE(s, nullptr) << p.name;
        EXPECT_EQ(s->w, p.w) << p.name;
        EXPECT_EQ(s->h, p.h) << p.name;
        EXPECT_NE(s->format->Amask, 0u) << p.name << " lies over the page";
        SDL_FreeSurface(s);
    }
}

TEST(Vidset, SpecialFilesAtItsPathsReadAsNoFile)
{
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        {
            // The launcher's file: the language of a missing one.
            TestBoard board;
            prepare(board, nullptr);
            SpecialFile planted(board, "/usr/etc/dmenu/dmenu.ini", kind, "Theme = \"zova_rus\"\n");
            EXPECT_EQ(read_language("/usr/etc/dmenu/dmenu.ini"), 1);
        }
        // The settings file is never read: the program ends as when the
        // file cannot be created (nothing takes what would be written), or,
        // where a writer holds a FIFO open, starts with the defaults and
        // saves a file in the planted one's place.
        TestBoard board;
        prepare(board);
        SpecialFile planted(board, CONF, kind, "Displaymode=REAL SIZE\n");
        ProgramRun run = run_in_child(board);
        EXPECT_EQ(run.status, 0);
        bool held = kind == Special::held_fifo || kind == Special::link_to_held_fifo;
        if (held) {
            EXPECT_EQ(board.read(CONF), "Displaymode=FULL SCREEN\nLastPlayPos=0\nVolume=45\n");
        } else {
            EXPECT_NE(run.out.find("creat the config file fail\n"), std::string::npos) << run.out;
        }
    }
}
