// The firmware updater, run in-process on a fresh board with SDL's dummy
// drivers: keys are queued with SDL_PushEvent, every pause is taken short and
// records the screen, and the card image is read back byte for byte.
#include "mmc_write.h"
#include "sdl_events.h"
#include "screen_text.h"
#include "sealed_files.h"
#include "settings.h"
#include "special_files.h"
#include "sound_screen.h"
#include "test_board.h"
#include "update.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr long MIB = 1 << 20;
constexpr long CARD_SIZE = 180 * MIB;  // room for every region, 8 MiB for the last
long card_size = CARD_SIZE;            // the card of the next prepare
const char *const RES = "/usr/local/apps/update/resource/";
const char *const LCD_FLUSH = "/proc/jz/lcd_flush";

// Plain pictures whose colours survive the 16-bit screen.
const SDL_Color BACK = {255, 0, 0, 0}, DIALOG2 = {0, 255, 0, 0}, DIALOG3 = {0, 0, 255, 0}, BAR = {255, 255, 0, 0},
                SEL = {0, 255, 255, 0}, DOT = {255, 0, 255, 0};

void put_picture(const TestBoard &board, const std::string &name, int w, int h, SDL_Color c)
{
    // Saved as BMP under the .png name: the loader goes by content.
    std::string path = RES + name;
    board.write(path, "");
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
    ASSERT_EQ(SDL_SaveBMP(s, board.path(path).c_str()), 0);
    SDL_FreeSurface(s);
}

void launcher_language(const TestBoard &board, const char *theme)
{
    write_launcher_settings(board, std::string("Theme = \"") + theme + "\"\n");
}

// Bytes the card holds before the update, around every region's start and
// end: an update must leave them as they are.
std::map<long, std::string> card_before()
{
    std::map<long, std::string> marks;
    for (long at : {0L, 4 * MIB, 12 * MIB, 112 * MIB, 172 * MIB, card_size}) {
        if (at > card_size)
            continue;
        if (at > 0)
            marks[at - 8192] = std::string(8192, '\x5a');
        if (at < card_size)
            marks[at] = std::string(MIB, '\xa5');
    }
    return marks;
}

std::string image_bytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(gen() & 0xFF);
    return s;
}

struct Images {
    long sizes[MMC_IMAGE_COUNT];
};
// The 2 MiB boundary: under it, exactly at it, one byte more, an exact
// multiple above it.
const Images BOUNDARIES = {{1000, 3 * MIB + 17, 2 * MIB, 2 * MIB + 1, 4 * MIB}};

std::string image_content(int i, long size) { return image_bytes(size_t(size), unsigned(i + 1)); }

// A board ready for the updater: font, pictures, English, the card with its
// marks, the images of `sizes` (a negative size: that image is missing).
void prepare(const TestBoard &board, const Images &images = BOUNDARIES, const char *theme = "zova_en",
             const std::string &card_state = "")
{
    board.put_font();
    put_picture(board, "wallp.png", 480, 272, BACK);
    put_picture(board, "tanchu1.png", 160, 136, {0, 0, 0, 0});
    put_picture(board, "tanchu2.png", 160, 136, DIALOG2);
    put_picture(board, "tanchu3.png", 160, 136, DIALOG3);
    put_picture(board, "indicator_bar.png", 130, 16, BAR);
    put_picture(board, "11.png", 60, 22, SEL);
    put_picture(board, "bardot.png", 8, 8, DOT);
    launcher_language(board, theme);
    board.write("/board/mmcblk0", "size=" + std::to_string(card_size) + "\n" + card_state);
    board.write("/dev/mmcblk0", "");
    int fd = open(board.path("/dev/mmcblk0").c_str(), O_WRONLY);
    ASSERT_EQ(ftruncate(fd, card_size), 0);
    for (const auto &m : card_before())
        ASSERT_EQ(pwrite(fd, m.second.data(), m.second.size(), m.first), ssize_t(m.second.size()));
    close(fd);
    for (int i = 0; i < MMC_IMAGE_COUNT; ++i)
        if (images.sizes[i] >= 0)
            board.write(mmc_images[i].path, image_content(i, images.sizes[i]));
}

// Reads the whole card back, piece by piece, and compares it with the marks
// overlaid by the images that must have landed (`landed[i]` bytes of image i).
void expect_card(const TestBoard &board, const Images &images, const std::vector<long> &landed)
{
    std::vector<std::pair<long, std::string>> layers;  // later layers cover earlier ones
    for (const auto &m : card_before())
        layers.push_back(m);
    for (int i = 0; i < MMC_IMAGE_COUNT; ++i)
        if (landed[i] > 0)
            layers.push_back({mmc_images[i].offset, image_content(i, images.sizes[i]).substr(0, size_t(landed[i]))});
    int fd = open(board.path("/dev/mmcblk0").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), card_size);
    constexpr long PIECE = 4 * MIB;
    std::string got(size_t(PIECE), '\0');
    for (long at = 0; at < card_size; at += PIECE) {
        std::string expected(size_t(PIECE), '\0');
        for (const auto &l : layers) {
            long from = std::max(at, l.first), to = std::min(at + PIECE, l.first + long(l.second.size()));
            if (from < to)
                expected.replace(size_t(from - at), size_t(to - from), l.second, size_t(from - l.first),
                                 size_t(to - from));
        }
        ASSERT_EQ(pread(fd, &got[0], size_t(PIECE), at), PIECE);
        if (got != expected) {
            size_t i = 0;
            while (got[i] == expected[i])
                ++i;
            ADD_FAILURE() << "the card differs first at byte " << at + long(i);
            break;
        }
    }
    close(fd);
}

// ---- Runs ----

struct Frame {
    Uint32 pause;
    std::vector<Uint16> pixels;
    Uint16 at(int x, int y) const { return pixels[size_t(y) * 480 + size_t(x)]; }
};

std::vector<Frame> frames;
std::function<void(Uint32)> on_pause;
std::function<void()> at_end;

void record_pause(Uint32 ms)
{
    Frame f{ms, {}};
    if (screen) {
        f.pixels.resize(480 * 272);
        for (int y = 0; y < 272; ++y)
            memcpy(&f.pixels[size_t(y) * 480], static_cast<const char *>(screen->pixels) + y * screen->pitch, 960);
    }
    frames.push_back(f);
    if (on_pause)
        on_pause(ms);
}

// A quit that comes from no key: the window's close button (SDL_QUIT), or
// a signal that SDL turns into one.
enum Quit { QUIT_EVENT = -1, QUIT_SIGTERM = -2, QUIT_SIGINT = -3 };

void send(int input)
{
    if (input >= 0) {
        press(SDLKey(input));
    } else if (input == QUIT_EVENT) {
        SDL_Event e = {};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    } else {
        raise(input == QUIT_SIGTERM ? SIGTERM : SIGINT);
    }
}

const char *quit_name(int q) { return q == QUIT_EVENT ? "close button" : q == QUIT_SIGTERM ? "SIGTERM" : "SIGINT"; }

// The count screen: recorded, looked at, then left by a quit as a shutdown
// would.
void record_end()
{
    record_pause(0);
    if (at_end)
        at_end();
    send(QUIT_EVENT);
}

struct UpdaterRun {
    int status;
    std::string out;
};

// Runs the program with these keys (or quits) queued; `observe_end`: the
// count screen is recorded and then quit.
UpdaterRun run_inputs(const std::vector<int> &inputs, bool observe_end = true)
{
    frames.clear();
    updater_sleep = record_pause;
    updater_at_end = observe_end ? record_end : nullptr;
    // SDL turns these into SDL_QUIT only where they are not ignored (a
    // shell leaves SIGINT ignored in its background jobs).
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    for (int k : inputs)
        send(k);
    UpdaterRun r{};
    r.out = captured_stdout([&] { r.status = updater_main(); });
    // What the launcher's settings check prints comes first.
    const std::string settings_checked = "DMENU CRC OK!\n";
    size_t at = r.out.find(settings_checked);
    EXPECT_NE(at, std::string::npos) << r.out;
    if (at != std::string::npos)
        r.out.erase(0, at + settings_checked.size());
    on_pause = nullptr;
    at_end = nullptr;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u) << "the program ends SDL";
    return r;
}

UpdaterRun run_updater(const std::vector<SDLKey> &keys) { return run_inputs(std::vector<int>(keys.begin(), keys.end())); }

std::vector<Uint32> pauses()
{
    std::vector<Uint32> p;
    for (const Frame &f : frames)
        p.push_back(f.pause);
    return p;
}

// ---- Screen checks ----

SDL_PixelFormat *format()
{
    static SDL_Surface *probe = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    return probe->format;
}

Uint16 colour(SDL_Color c) { return Uint16(SDL_MapRGB(format(), c.r, c.g, c.b)); }

// The pixel of a plain `top` picture with per-surface alpha 50 over the
// pixel `base`.
Uint16 blended(SDL_Color top, Uint16 base)
{
    SDL_Surface *under = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface *over = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(under, nullptr, base);
    SDL_FillRect(over, nullptr, SDL_MapRGB(over->format, top.r, top.g, top.b));
    SDL_SetAlpha(over, SDL_SRCALPHA, 50);
    SDL_BlitSurface(over, nullptr, under, nullptr);
    Uint16 p = *static_cast<Uint16 *>(under->pixels);
    SDL_FreeSurface(under);
    SDL_FreeSurface(over);
    return p;
}

TTF_Font *test_font(const TestBoard &board)
{
    if (!TTF_WasInit())
        TTF_Init();
    return TTF_OpenFont(board.path("/usr/share/fonts/vx31.ttf").c_str(), 13);
}

int text_width(TTF_Font *font, const char *text)
{
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text, &w, &h);
    return w;
}

// Whether the frame shows exactly `text` in white with its top-left corner at
// (x, y), over the plain colour found where the text has no ink.
// `under`, when given, is a text drawn before at (ux, uy) that the text may
// overlap.
testing::AssertionResult shows_text(const Frame &frame, TTF_Font *font, const char *text, int x, int y,
                                    const char *under = nullptr, int ux = 0, int uy = 0)
{
    SDL_Surface *face = TTF_RenderUTF8_Blended(font, text, {255, 255, 255, 0});
    if (!face || frame.pixels.empty())
        return testing::AssertionFailure() << "no text or no screen for " << text;
    Uint16 base = 0;
    SDL_LockSurface(face);
    for (int i = 0; i < face->w * face->h; ++i)
        if ((static_cast<const Uint32 *>(face->pixels)[i] & face->format->Amask) == 0) {
            base = frame.at(x + i % face->w, y + i / face->w);
            break;
        }
    SDL_UnlockSurface(face);
    SDL_Surface *expected = SDL_CreateRGBSurface(SDL_SWSURFACE, face->w, face->h, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_FillRect(expected, nullptr, base);
    if (under) {
        SDL_Surface *earlier = TTF_RenderUTF8_Blended(font, under, {255, 255, 255, 0});
        SDL_Rect place = {Sint16(ux - x), Sint16(uy - y), 0, 0};
        SDL_BlitSurface(earlier, nullptr, expected, &place);
        SDL_FreeSurface(earlier);
    }
    SDL_BlitSurface(face, nullptr, expected, nullptr);
    return compare_text(expected, face, text, x, y, -1, [&](int px, int py) { return frame.at(px, py); });
}

int centred(TTF_Font *font, const char *text, int plus) { return (480 - text_width(font, text)) / 2 + plus; }

struct Language {
    const char *theme;
    const char *incomplete, *quit, *power, *confirm1, *confirm2, *writing, *result5, *result4, *reset;
    const char *too_large, *card_too_small;
};
const Language ENGLISH = {"zova_en", "Check the Update File...", "Press A to quit.", "The power's not enough",
                          "Press OK to continue,", "CANCEL to come back..", "Updating.Don't Power off!",
                          "Updated 5 files!", "Updated 4 files!", "Please Press RESET!",
                          "is larger than its place", "does not fit on the card"};
const Language RUSSIAN = {"zova_rus", "Проверка...............", "Нажмите A для выход.", "Недостаточно питания",
                          "Нажмите OK", "CANCEL для выхода", "       Не выключайте!", "Обновлено 5 Файлы!",
                          "Обновлено 4 Файлы!", "Нажмите RESET", "больше своего места", "не помещается на карте"};

const std::string UPDATE_LINES = "/n---- erase uboot ---\n/n---- write uboot ---\n"
                                 "/n---- erase kernel ---\n/n---- write kernel ---\n"
                                 "/n---- erase rootfs ---\n/n---- write rootfs ---\n"
                                 "/n---- erase appfs---\n/n---- write appfs---\n"
                                 "/n---- erase cfgfs ---\n/n---- write cfgfs ---\n";

bool wrote_anything(const TestBoard &board) { return board.read("/board/mmcblk0.log").find("WRITE") != std::string::npos; }

}  // namespace

TEST(Updater, AnIncompleteSetWritesNothing)
{
    // Each image missing in turn, and special files where an image belongs.
    struct Case {
        int image;
        const char *planted;  // null: missing; "folder" or "fifo"
    } cases[] = {{0, nullptr}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr}, {1, "folder"}, {2, "fifo"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(mmc_images[c.image].path) + " " + (c.planted ? c.planted : "missing"));
        TestBoard board;
        Images images = BOUNDARIES;
        images.sizes[c.image] = -1;
        prepare(board, images);
        std::string planted = board.path(mmc_images[c.image].path);
        if (c.planted && std::string(c.planted) == "folder") {
            ASSERT_EQ(mkdir(planted.c_str(), 0755), 0);
        } else if (c.planted) {
            ASSERT_EQ(mkfifo(planted.c_str(), 0644), 0);
        }
        // Only A or the leave key leaves, after the 3-second pause.
        UpdaterRun r = run_updater({SDLK_RIGHT, SDLK_RETURN, SDLK_UP, SDLK_LALT, SDLK_LCTRL});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(pauses(), (std::vector<Uint32>{3000, 1000}));
        EXPECT_FALSE(board.exists("/board/mmcblk0.log")) << "the card is not even opened";
        EXPECT_EQ(board.read(LCD_FLUSH), "0");
        EXPECT_EQ(SDL_PollEvent(nullptr), 0);
        expect_card(board, images, {0, 0, 0, 0, 0});
    }
}

TEST(Updater, BatteryOnEitherSideOfTheLimit)
{
    struct Case {
        const char *reading;  // null: no battery file
        const char *printed;
        bool low;
    } cases[] = {
        {"887\n", "3798\n", true},
        {"888\n", "3802\n", false},
        {"66424\n", "3802\n", false},  // 65536 + 888: the lower 16 bits count
        {"66423\n", "3798\n", true},   // 65536 + 887
        {nullptr, "can not open /proc/jz/battery!\n250\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reading ? c.reading : "none");
        TestBoard board;
        prepare(board);
        if (c.reading)
            board.write("/proc/jz/battery", c.reading);
        else
            board.remove("/proc/jz/battery");
        UpdaterRun r = run_updater({SDLK_LALT});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_FALSE(wrote_anything(board));
        ASSERT_EQ(frames.size(), 1u);
        // The dialog frame shows the battery message, or the confirmation.
        EXPECT_EQ(frames[0].at(300, 190), blended(c.low ? DIALOG3 : DIALOG2, colour(BACK)));
    }
}

TEST(Updater, ConfirmKeysLeaveOrWrite)
{
    struct Case {
        const char *what;
        std::vector<SDLKey> keys;
        bool writes;
        int highlight_x;  // where the highlight is at the end: 169 OK, 259 CANCEL
    } cases[] = {
        {"leave key", {SDLK_LALT}, false, 169},
        {"A on OK", {SDLK_LCTRL}, true, 0},
        {"A on CANCEL", {SDLK_RIGHT, SDLK_LCTRL}, false, 259},
        {"back to OK", {SDLK_RIGHT, SDLK_LEFT, SDLK_LCTRL}, true, 0},
        {"other keys do nothing", {SDLK_UP, SDLK_DOWN, SDLK_RETURN, SDLK_TAB, SDLK_ESCAPE, SDLK_RIGHT, SDLK_LALT}, false, 259},
        {"a leave key queued behind the confirmation", {SDLK_LCTRL, SDLK_LALT}, false, 169},
        {"A twice", {SDLK_LCTRL, SDLK_LCTRL}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board, {{10, 10, 10, 10, 10}});
        UpdaterRun r = run_updater(c.keys);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(wrote_anything(board), c.writes);
        EXPECT_EQ(r.out, "4050\n" + (c.writes ? UPDATE_LINES : ""));
        if (!c.writes) {
            // The highlight is drawn last where it ends; a move redraws the
            // dialog over the old one without the background, so only the
            // first screen has the plain colours.
            ASSERT_EQ(frames.size(), 1u);
            int other = c.highlight_x == 169 ? 259 : 169;
            Uint16 on = frames[0].at(c.highlight_x + 2, 149), off = frames[0].at(other + 2, 149);
            EXPECT_GT(on & 0x1F, off & 0x1F) << "more of the highlight's blue";
            if (c.keys.size() == 1) {
                EXPECT_EQ(on, blended(SEL, blended(DIALOG2, colour(BACK))));
                EXPECT_EQ(off, blended(DIALOG2, colour(BACK)));
            }
        }
    }
}

TEST(Updater, TheImagesLandAtTheirOffsetsAndNothingElseChanges)
{
    TestBoard board;
    prepare(board);
    std::string log_at_end, lcd_at_end;
    size_t queued_at_end = 0;
    on_pause = [](Uint32 ms) {
        // Keys while the update runs are never read.
        if (ms == 3000)
            for (SDLKey k : {SDLK_LALT, SDLK_RIGHT, SDLK_LCTRL})
                press(k);
    };
    at_end = [&] {
        log_at_end = board.read("/board/mmcblk0.log");
        lcd_at_end = board.read(LCD_FLUSH);
        SDL_Event events[16];
        SDL_PumpEvents();
        queued_at_end = size_t(SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_ALLEVENTS));
    };
    UpdaterRun r = run_updater({SDLK_LCTRL});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "4050\n" + UPDATE_LINES);
    EXPECT_EQ(queued_at_end, 6u);
    expect_card(board, BOUNDARIES, {1000, 3 * MIB + 17, 2 * MIB, 2 * MIB + 1, 4 * MIB});
    // The card opened once to measure it before any write; whole images in
    // one write up to 2 MiB, 2 MiB pieces above, ending with a short piece
    // (of 0 bytes after an exact multiple); the card opened and synced once
    // per image, before the count screen.
    EXPECT_EQ(log_at_end, "OPEN\nOPEN\nWRITE 0 1000 -> 1000\nFSYNC\n"
                          "OPEN\nWRITE 4194304 2097152 -> 2097152\nWRITE 6291456 1048593 -> 1048593\nFSYNC\n"
                          "OPEN\nWRITE 12582912 2097152 -> 2097152\nFSYNC\n"
                          "OPEN\nWRITE 117440512 2097152 -> 2097152\nWRITE 119537664 1 -> 1\nFSYNC\n"
                          "OPEN\nWRITE 180355072 2097152 -> 2097152\nWRITE 182452224 2097152 -> 2097152\n"
                          "WRITE 184549376 0 -> 0\nFSYNC\n");
    std::string switch_on = "echo 1 > /sys/class/mmc_host/mmc0/device/permission\n";
    EXPECT_EQ(board.read("/board/commands.log"), switch_on + switch_on + switch_on + switch_on + switch_on);

    // The writing screen, the dots in their groups with their pauses, the
    // count screen.
    // The count screen, then the second of the exit after the quit.
    EXPECT_EQ(pauses(), (std::vector<Uint32>{3000, 600, 600, 1000, 600, 600, 1000, 600, 0, 1000}));
    const int dots[] = {209, 219, 229, 239, 249, 259, 269, 279, 289, 299};
    const int drawn_at_pause[] = {0, 0, 1, 2, 4, 5, 6, 8};  // the last dot drawn when each pause starts
    for (int p = 1; p <= 7; ++p)
        for (int d = 0; d < 10; ++d)
            EXPECT_EQ(frames[size_t(p)].at(dots[d] + 4, 138) == colour(DOT), d <= drawn_at_pause[p]) << p << " " << d;
    EXPECT_EQ(frames[0].at(186, 131), colour(BAR));
    EXPECT_EQ(frames[0].at(184, 131), blended(DIALOG3, colour(BACK)));
    EXPECT_EQ(lcd_at_end, "1") << "the count screen keeps the LCD setting";
    EXPECT_EQ(board.read(LCD_FLUSH), "0") << "a quit ends the program as its exit does";
}

TEST(Updater, TextsInEnglishAndRussian)
{
    struct Case {
        const char *theme;
        const Language &texts;
    } cases[] = {{"zova_en", ENGLISH}, {"zova_rus", RUSSIAN}, {"zova", ENGLISH}, {"zova_spain", ENGLISH}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theme);
        const Language &t = c.texts;
        TestBoard board;
        TTF_Font *font = nullptr;
        {
            Images missing = BOUNDARIES;
            missing.sizes[4] = -1;
            prepare(board, missing, c.theme);
            run_updater({SDLK_LCTRL});
            font = test_font(board);
            ASSERT_NE(font, nullptr);
            EXPECT_TRUE(shows_text(frames[0], font, t.incomplete, centred(font, t.incomplete, 0), 93));
            EXPECT_TRUE(shows_text(frames[0], font, t.quit, centred(font, t.quit, 0), 113));
        }
        prepare(board, BOUNDARIES, c.theme);
        board.write("/proc/jz/battery", "800\n");
        run_updater({SDLK_LCTRL});
        EXPECT_TRUE(shows_text(frames[0], font, t.power, 165, 93));
        EXPECT_TRUE(shows_text(frames[0], font, t.quit, 170, 108, t.power, 165, 93));

        board.write("/proc/jz/battery", "950\n");
        run_updater({SDLK_LALT});
        EXPECT_TRUE(shows_text(frames[0], font, t.confirm1, 167, 83));
        EXPECT_TRUE(shows_text(frames[0], font, t.confirm2, 166, 98));
        EXPECT_TRUE(shows_text(frames[0], font, "OK", 191, 132));
        EXPECT_TRUE(shows_text(frames[0], font, "CANCEL", 267, 132));

        prepare(board, {{10, 8 * MIB + 1, 10, 10, 10}}, c.theme);
        run_updater({SDLK_LCTRL});
        EXPECT_TRUE(shows_text(frames[0], font, "uImage", centred(font, "uImage", 0), 78));
        EXPECT_TRUE(shows_text(frames[0], font, t.too_large, centred(font, t.too_large, 0), 98));
        EXPECT_TRUE(shows_text(frames[0], font, t.quit, centred(font, t.quit, 0), 118));
        prepare(board, {{10, 10, 10, 10, 8 * MIB + 1}}, c.theme);
        run_updater({SDLK_LCTRL});
        EXPECT_TRUE(shows_text(frames[0], font, t.card_too_small, centred(font, t.card_too_small, 0), 98));

        prepare(board, {{10, 10, 10, 10, 10}}, c.theme);
        run_updater({SDLK_LCTRL});
        EXPECT_TRUE(shows_text(frames.front(), font, t.writing, 162, 93));
        EXPECT_TRUE(shows_text(frames.back(), font, t.result5, centred(font, t.result5, 2), 93));
        EXPECT_TRUE(shows_text(frames.back(), font, t.reset, centred(font, t.reset, 5), 118));
        TTF_CloseFont(font);
        TTF_Quit();
    }
}

TEST(Updater, AFailedWriteIsReportedAndNotCounted)
{
    struct Case {
        const char *what;
        Images images;
        std::string card_state;
        std::vector<long> landed;
        std::string message;  // after the kernel's or the last image's "erase" line
        const Language &count;
    } cases[] = {
        {"the card refuses a write in the middle of the kernel",
         BOUNDARIES,
         "failat=" + std::to_string(4 * MIB + 2 * MIB + 100) + "\n",
         {1000, 2 * MIB, 2 * MIB, 2 * MIB + 1, 4 * MIB},
         "/n---- erase kernel ---\nwrite /mnt/memory/uImage error\n/n---- write kernel ---\n",
         ENGLISH},
        {"images filling their rooms exactly",
         {{4 * MIB, 8 * MIB, 10, 10, 8 * MIB}},
         "",
         {4 * MIB, 8 * MIB, 10, 10, 8 * MIB},
         "/n---- erase cfgfs ---\n/n---- write cfgfs ---\n",
         ENGLISH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board, c.images, "zova_en", c.card_state);
        UpdaterRun r = run_updater({SDLK_LCTRL});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        expect_card(board, c.images, c.landed);
        bool all = c.landed == std::vector<long>(c.images.sizes, c.images.sizes + MMC_IMAGE_COUNT);
        TTF_Font *font = test_font(board);
        const char *result = all ? c.count.result5 : c.count.result4;
        EXPECT_TRUE(shows_text(frames.back(), font, result, centred(font, result, 2), 93));
        TTF_CloseFont(font);
        TTF_Quit();
    }
}

// Every image is measured against its region and the card's end before the
// first write: one that does not fit leaves the whole card as it was, with a
// screen naming it and why, left as the incomplete set's screen is.
TEST(Updater, AnImageThatDoesNotFitWritesNothingAndSaysWhich)
{
    struct Case {
        const char *what;
        Images images;
        long card;
        const char *name, *why, *printed;
    } cases[] = {
        {"a kernel larger than its region", {{1000, 8 * MIB + 1, 10, 10, 10}}, CARD_SIZE, "uImage",
         ENGLISH.too_large,
         "/mnt/memory/uImage is 8388609 bytes, more than the 8388608 bytes of its room on the card\n"},
        {"a configuration image past the card's end", {{1000, 10, 10, 10, 8 * MIB + 1}}, CARD_SIZE,
         "configfs.ext3", ENGLISH.card_too_small,
         "/mnt/memory/configfs.ext3 is 8388609 bytes, more than the 8388608 bytes of its room on the card\n"},
        {"a card that ends before the configuration region", {{1000, 10, 10, 10, 10}}, 148 * MIB,
         "configfs.ext3", ENGLISH.card_too_small,
         "/mnt/memory/configfs.ext3 is 10 bytes, more than the 0 bytes of its room on the card\n"},
        {"the first of two that do not fit", {{4 * MIB + 1, 10, 10, 10, 8 * MIB + 1}}, CARD_SIZE,
         "mbr-uboot-msc.bin", ENGLISH.too_large,
         "/mnt/memory/mbr-uboot-msc.bin is 4194305 bytes, more than the 4194304 bytes of its room on the card\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        card_size = c.card;
        prepare(board, c.images);
        UpdaterRun r = run_updater({SDLK_RIGHT, SDLK_RETURN, SDLK_LCTRL, SDLK_LCTRL});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.printed) << "no battery reading, no image written";
        EXPECT_EQ(pauses(), (std::vector<Uint32>{3000, 1000}));
        EXPECT_FALSE(wrote_anything(board));
        EXPECT_EQ(board.read("/board/commands.log"), "") << "the card's switch is not even touched";
        expect_card(board, c.images, {0, 0, 0, 0, 0});
        TTF_Font *font = test_font(board);
        ASSERT_FALSE(frames.empty());
        EXPECT_TRUE(shows_text(frames[0], font, c.name, centred(font, c.name, 0), 78));
        EXPECT_TRUE(shows_text(frames[0], font, c.why, centred(font, c.why, 0), 98));
        TTF_CloseFont(font);
        TTF_Quit();
        EXPECT_EQ(SDL_PollEvent(nullptr), 0) << "A left, the keys before it were read";
        card_size = CARD_SIZE;
    }
}

// Before writing starts, a quit that comes from no key (a shutdown's
// signal, the close button) leaves every screen as its leave key does.
TEST(Updater, AQuitBeforeWritingLeavesAsTheLeaveKeyDoes)
{
    ReadDeadline deadline(60);  // a program that waits for ever fails
    struct Screen {
        const char *what;
        Images images;
        const char *battery;
        std::vector<int> before;  // keys before the quit
        std::vector<int> after;   // queued behind it
        const char *out;
        std::vector<Uint32> pauses;
    } screens[] = {
        {"incomplete set", {{10, -1, 10, 10, 10}}, "950\n", {}, {}, "", {3000, 1000}},
        {"an image too large", {{10, 8 * MIB + 1, 10, 10, 10}}, "950\n", {}, {},
         "/mnt/memory/uImage is 8388609 bytes, more than the 8388608 bytes of its room on the card\n", {3000, 1000}},
        {"battery low", {{10, 10, 10, 10, 10}}, "800\n", {SDLK_RIGHT}, {}, "3450\n", {1000}},
        {"confirmation", {{10, 10, 10, 10, 10}}, "950\n", {SDLK_RIGHT, SDLK_LEFT}, {SDLK_LCTRL}, "4050\n", {1000}},
        {"confirmation on CANCEL", {{10, 10, 10, 10, 10}}, "950\n", {SDLK_RIGHT}, {}, "4050\n", {1000}},
        {"queued behind the confirming key", {{10, 10, 10, 10, 10}}, "950\n", {SDLK_LCTRL}, {}, "4050\n", {1000}},
    };
    for (const Screen &screen : screens) {
        for (int quit : {QUIT_EVENT, QUIT_SIGTERM, QUIT_SIGINT}) {
            SCOPED_TRACE(std::string(screen.what) + ", " + quit_name(quit));
            TestBoard board;
            prepare(board, screen.images);
            board.write("/proc/jz/battery", screen.battery);
            std::vector<int> inputs = screen.before;
            inputs.push_back(quit);
            inputs.insert(inputs.end(), screen.after.begin(), screen.after.end());
            UpdaterRun r = run_inputs(inputs);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, screen.out);
            EXPECT_EQ(pauses(), screen.pauses);
            EXPECT_FALSE(wrote_anything(board));
            EXPECT_EQ(board.read(LCD_FLUSH), "0");
        }
    }
}

// A quit while writing waits: every image lands, the count screen comes, and
// then the program ends as its exit does, the keys pressed meanwhile unread.
TEST(Updater, AQuitWhileWritingWaitsForTheSequenceThenEndsTheProgram)
{
    ReadDeadline deadline(60);  // a program that waits for ever fails
    struct Case {
        int quit;
        Uint32 at_pause;  // sent during the first pause of this length
    } cases[] = {{QUIT_SIGTERM, 3000}, {QUIT_EVENT, 1000}, {QUIT_SIGINT, 600}};
    for (const Case &c : cases) {
        SCOPED_TRACE(quit_name(c.quit));
        TestBoard board;
        Images images = {{1000, 10, 3 * MIB, 10, 10}};
        prepare(board, images);
        bool sent = false;
        on_pause = [&](Uint32 ms) {
            if (ms == c.at_pause && !sent) {
                sent = true;
                for (int input : {int(SDLK_LALT), c.quit, int(SDLK_LCTRL)})
                    send(input);
            }
        };
        UpdaterRun r = run_inputs({SDLK_LCTRL}, false);
        EXPECT_TRUE(sent);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "4050\n" + UPDATE_LINES);
        expect_card(board, images, {1000, 10, 3 * MIB, 10, 10});
        EXPECT_EQ(pauses(), (std::vector<Uint32>{3000, 600, 600, 1000, 600, 600, 1000, 600, 1000}));
        EXPECT_EQ(board.read(LCD_FLUSH), "0");
    }
}

TEST(Updater, StartFailuresEndWithStatusZeroAndWriteNothing)
{
    struct Case {
        const char *what;
        const char *driver;
        bool font;
        const char *out;
    } cases[] = {
        {"no video", "no-such-driver", true, "SDL_Init fail\n"},
        {"no font", "dummy", false, "TTF  font open fail\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        if (!c.font)
            board.remove("/usr/share/fonts/vx31.ttf");
        setenv("SDL_VIDEODRIVER", c.driver, 1);
        updater_sleep = record_pause;
        int status = -1;
        std::string out = captured_stdout([&] { status = updater_main(); });
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, c.out);
        EXPECT_FALSE(wrote_anything(board));
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    }
}

TEST(Updater, TheBuildsPicturesFitTheirPlaces)
{
    // The dialogs cover (160, 68) to (320, 204); the dots at y 134 from x 209
    // to 307 lie in the bar at (185, 130); the highlight at 169 and 259
    // stays inside the dialog. The background is opaque, the others carry
    // their own alpha.
    struct Picture {
        const char *name;
        int w, h;
        bool translucent;
    } pictures[] = {
        {"wallp.png", 480, 272, false},    {"tanchu1.png", 160, 136, true}, {"tanchu2.png", 160, 136, true},
        {"tanchu3.png", 160, 136, true},   {"indicator_bar.png", 130, 16, true}, {"11.png", 60, 22, true},
        {"bardot.png", 8, 8, true},
    };
    TestBoard board;
    board.put_artwork();
    for (const Picture &p : pictures) {
        SCOPED_TRACE(p.name);
        SDL_Surface *s = IMG_Load(board.path(std::string(RES) + p.name).c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_EQ(s->w, p.w);
        EXPECT_EQ(s->h, p.h);
        ASSERT_NE(s->format->Amask, 0u);
        SDL_LockSurface(s);
        bool opaque = true;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint32 px = 0;
                memcpy(&px, static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * 4, 4);
                opaque = opaque && (px & s->format->Amask) == s->format->Amask;
            }
        SDL_UnlockSurface(s);
        EXPECT_EQ(!opaque, p.translucent);
        SDL_FreeSurface(s);
    }
}
