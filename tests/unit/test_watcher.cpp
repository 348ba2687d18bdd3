// The stopwatch in its two builds (this file is compiled once per build), on
// a fresh board: the program's own event handler and loop, keys queued with
// SDL_PushEvent, ticks from the timer thread or from a thread of the test, a
// clock of the test's own that moves only when the test moves it, and the
// screen compared band by band with the texts rendered alike.
#include "clock.h"
#include "sealed_files.h"
#include "settings.h"
#include "sound_screen.h"
#include "sdl_events.h"
#include "special_files.h"
#include "test_board.h"
#include "watcher.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#ifdef WATCHER_COUNTDOWN
#define WATCHER_SUITE Countdown
#else
#define WATCHER_SUITE Stopwatch
#endif

namespace {

const char *const LCD_FLUSH = "/proc/jz/lcd_flush";
// No timer of its own while a test drives the ticks.
constexpr bool DRIVEN = false;

// The test's clock: sleeps pass at once and move it on.
// 32 bits: a 64-bit atomic would need libatomic on the device's processor.
std::atomic<uint32_t> fake_ms{1000000};
uint64_t fake_now() { return fake_ms.load(); }
void fake_sleep(uint32_t ms) { fake_ms += ms; }
const ClockSeam FAKE = {fake_now, fake_sleep};

struct FakeClock {
    FakeClock() { clock_set_seam(&FAKE); }
    ~FakeClock() { clock_set_seam(nullptr); }
};

void advance(uint32_t ms) { fake_ms += ms; }

// A board with the font and the launcher's settings for `theme`.
void prepare(const TestBoard &board, const char *theme = "zova_en")
{
    board.put_font();
    write_launcher_settings(board, std::string("Theme = \"") + theme + "\"\n");
    board.write(LCD_FLUSH, "0");
}

void pump()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        watcher_event(e);
}

void key(SDLKey k)
{
    press(k);
    pump();
}

// A tick from another thread, as the timer thread gives it, `ms` after the
// last one, then handled.
void tick(uint64_t ms = 1000)
{
    advance(ms);
    std::thread timer([] { EXPECT_EQ(timer_callback(1000, nullptr), 1000u); });
    timer.join();
    pump();
}

// The whole program on `board`, which must end with status 0 and the LCD
// flush switch off; what it printed.
std::string run_to_its_end(const TestBoard &board)
{
    int status = -1;
    std::string out = captured_stdout([&] { status = watcher_main(DRIVEN); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(board.read(LCD_FLUSH), "0");
    return out;
}

// Whether screen rows [first, first + count) show exactly `text` drawn at
// (x, y) with `f` over black, and nothing else.
testing::AssertionResult band_shows(int first, int count, TTF_Font *f, const char *text, int x, int y)
{
    const SDL_PixelFormat *fmt = screen->format;
    SDL_Surface *expected = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 16, fmt->Rmask, fmt->Gmask,
                                                 fmt->Bmask, 0);
    SDL_Surface *face = TTF_RenderUTF8_Blended(f, text, color);
    SDL_Rect at = {Sint16(x), Sint16(y), 0, 0};
    SDL_BlitSurface(face, nullptr, expected, &at);
    int differing = 0;
    for (int row = first; row < first + count; ++row)
        differing += memcmp(static_cast<Uint8 *>(expected->pixels) + row * expected->pitch,
                            static_cast<Uint8 *>(screen->pixels) + row * screen->pitch, size_t(screen->w) * 2) != 0;
    SDL_FreeSurface(face);
    SDL_FreeSurface(expected);
    if (differing)
        return testing::AssertionFailure() << differing << " rows of " << first << ".." << first + count - 1
                                           << " differ from \"" << text << "\"";
    return testing::AssertionSuccess();
}

testing::AssertionResult time_shows(const char *text) { return band_shows(80, 100, font, text, 66, 60); }
testing::AssertionResult status_shows(const char *text) { return band_shows(20, 20, font_help, text, 0, 24); }

struct Script {
    long from;          // counter_num before the steps
    const char *steps;  // A: [A] key, R: [start] key, t: a tick
    long seconds;       // counter_num after them
    const char *shown;  // the digits after them
};

void run_script(const Script &s)
{
    counter_num = s.from;
    for (const char *c = s.steps; *c; ++c) {
        if (*c == 'A')
            key(SDLK_LCTRL);
        else if (*c == 'R')
            key(SDLK_RETURN);
        else
            tick();
    }
}

}  // namespace

TEST(WATCHER_SUITE, TimeTextsAsCDividesTheSeconds)
{
    const struct {
        long seconds;
        const char *text;
    } cases[] = {
        {0, "00:00"},   {59, "00:59"},   {61, "01:01"},  {5940, "99:00"},  {5999, "99:59"},
        {6000, "100:00"}, {60000, "1000:00"}, {-1, "00:-1"}, {-59, "00:-59"}, {-60, "-1:00"}, {-61, "-1:-1"},
    };
    for (const auto &c : cases) {
        char text[32];
        format_time(text, sizeof text, c.seconds);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST(WATCHER_SUITE, DisplayOverTime)
{
    FakeClock clock;
    TestBoard board;
    prepare(board);
    ASSERT_TRUE(watcher_start(DRIVEN));
#ifdef WATCHER_COUNTDOWN
    EXPECT_TRUE(time_shows("99:00"));
    const Script scripts[] = {
        {5940, "AttAt", 5938, "98:58"},  // a paused watch holds its time, the ticks still redraw
        {5940, "tAtt", 5938, "98:58"},   // ticks before the start count nothing
        {1, "Att", -1, "00:-1"},         // no stop at zero
        {-59, "At", -60, "-1:00"},
        {-3599, "At", -3600, "-60:00"},
    };
#else
    EXPECT_TRUE(time_shows("00:00"));
    const Script scripts[] = {
        {0, "AttAt", 2, "00:02"},
        {0, "tAtt", 2, "00:02"},
        {5998, "Att", 6000, "100:00"},  // three minute digits
        {35999, "At", 36000, "600:00"},
    };
#endif
    for (const Script &s : scripts) {
        SCOPED_TRACE(s.steps);
        counter_work = 0;
        run_script(s);
        EXPECT_EQ(counter_num, s.seconds);
        EXPECT_TRUE(time_shows(s.shown));
    }
    watcher_exit();
}

TEST(WATCHER_SUITE, ClearShowsTheStatusAtOnceAndTheDigitsAtTheNextTick)
{
    FakeClock clock;
    TestBoard board;
    prepare(board);
    ASSERT_TRUE(watcher_start(DRIVEN));
    char start[32], counted[32];
    format_time(start, sizeof start, COUNTER_START);
    format_time(counted, sizeof counted, COUNTER_START + 3 * COUNTER_STEP);
    EXPECT_TRUE(status_shows("CLOSK is: STOP"));

    key(SDLK_LCTRL);
    EXPECT_TRUE(status_shows("CLOSK is: counting..."));
    tick();
    tick();
    tick();
    EXPECT_TRUE(time_shows(counted));

    key(SDLK_RETURN);  // while counting: stops and resets
    EXPECT_EQ(counter_work, 0);
    EXPECT_EQ(counter_num, COUNTER_START);
    EXPECT_TRUE(status_shows("CLOSK is: STOP"));
    EXPECT_TRUE(time_shows(counted)) << "the digits change only at the tick";
    tick();
    EXPECT_TRUE(time_shows(start));
    tick();
    EXPECT_TRUE(time_shows(start)) << "stopped after the clear";

    key(SDLK_RETURN);  // while stopped: stays stopped
    key(SDLK_TAB);     // no function
    EXPECT_EQ(counter_work, 0);
    EXPECT_TRUE(status_shows("CLOSK is: STOP"));
    watcher_exit();
}

TEST(WATCHER_SUITE, TextsByLanguage)
{
    const struct {
        const char *theme;
        const char *help, *stopped, *counting;
    } cases[] = {
        {"zova_en", "[A]:start/pause [start]:clear [select]:QUIT", "CLOSK is: STOP", "CLOSK is: counting..."},
        {"zova", "[A]:START/пауза [start]:сброс [select]:выход", "  СТОП", "  ОТСЧЕТ..."},
        {"zova_jap", "[A]:START/пауза [start]:сброс [select]:выход", "  СТОП", "  ОТСЧЕТ..."},
        {"zova_spain", "[A]:START/пауза [start]:сброс [select]:выход", "  СТОП", "  ОТСЧЕТ..."},
        {"zova_rus", "[A]:START/пауза [start]:сброс [select]:выход", "  СТОП", "  ОТСЧЕТ..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.theme);
        FakeClock clock;
        TestBoard board;
        prepare(board, c.theme);
        ASSERT_TRUE(watcher_start(DRIVEN));
        EXPECT_TRUE(band_shows(0, 20, font_help, c.help, 0, 0));
        EXPECT_TRUE(status_shows(c.stopped));
        key(SDLK_LCTRL);
        EXPECT_TRUE(status_shows(c.counting));
        watcher_exit();
    }
}

// A second is a period of the monotonic clock: a tick counts every second
// that has passed since the last one counted, so that a process held up for
// 5 s, or a tick that comes late, loses no time, and part of a second is
// counted at the next tick.
TEST(WATCHER_SUITE, EachSecondOfTheClockCountsOnceWhateverTheTicksDo)
{
    FakeClock clock;
    TestBoard board;
    prepare(board);
    ASSERT_TRUE(watcher_start(DRIVEN));
    const struct {
        const char *what;
        uint64_t ms;  // since the last tick
        long seconds;  // counted since the start
    } steps[] = {
        {"a second", 1000, 1},
        {"most of a second", 999, 1},
        {"the rest of it, a few ms late", 5, 2},
        {"held up 5 s", 6000, 8},
        {"early", 400, 8},
        {"then on time again", 596, 9},
    };
    key(SDLK_LCTRL);
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        tick(s.ms);
        EXPECT_EQ(counter_num, COUNTER_START + s.seconds * COUNTER_STEP);
        char text[32];
        format_time(text, sizeof text, counter_num);
        EXPECT_TRUE(time_shows(text));
    }
    key(SDLK_LCTRL);  // paused: the seconds pass uncounted
    tick(3000);
    key(SDLK_LCTRL);
    tick(1000);
    EXPECT_EQ(counter_num, COUNTER_START + 10 * COUNTER_STEP);
    watcher_exit();
}

// The program's own timer ticks, and each tick shows the seconds of the
// clock. The test's clock stands still between the ticks, so the count it
// waits for cannot pass by.
TEST(WATCHER_SUITE, TheTimerThreadTicksAndTheScreenShowsTheCount)
{
    FakeClock clock;
    TestBoard board;
    prepare(board);
    ASSERT_TRUE(watcher_start());
    EXPECT_EQ(board.read(LCD_FLUSH), "1");
    // Handles events until the timer's next tick has been handled; false
    // when none came in time.
    auto next_tick = [] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            SDL_Event e;
            if (!SDL_PollEvent(&e)) {
                SDL_Delay(5);
                continue;
            }
            watcher_event(e);
            if (e.type == SDL_USEREVENT && e.user.code == WATCHER_TICK)
                return true;
        }
        return false;
    };
    key(SDLK_LCTRL);
    advance(5000);
    EXPECT_TRUE(next_tick());
    const long target = COUNTER_START + 5 * COUNTER_STEP;
    EXPECT_EQ(counter_num, target);
    key(SDLK_LCTRL);  // pause: later ticks only redraw
    advance(2000);
    EXPECT_TRUE(next_tick());
    EXPECT_EQ(counter_num, target);
    char text[32];
    format_time(text, sizeof text, target);
    EXPECT_TRUE(time_shows(text));
    watcher_exit();
    EXPECT_EQ(board.read(LCD_FLUSH), "0");
}

TEST(WATCHER_SUITE, TheLeaveKeyEndsTheProgramOnceNoEventWaits)
{
    FakeClock clock;
    TestBoard board;
    prepare(board);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // Events after the leave key are still handled.
    press(SDLK_ESCAPE);
    press(SDLK_LCTRL);
    std::string out = run_to_its_end(board);
    EXPECT_EQ(counter_work, 1);
    EXPECT_NE(out.find("watcher.cpp"), std::string::npos) << out;
}

// A quit event, as SDL makes of SIGTERM, ends the program as the leave key does.
TEST(WATCHER_SUITE, AQuitEventEndsTheProgram)
{
    FakeClock clock;
    TestBoard board;
    prepare(board);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    push_quit();
    run_to_its_end(board);
}

TEST(WATCHER_SUITE, StartUpFailuresEndWithStatusZero)
{
    FakeClock clock;
    TestBoard board;
    prepare(board);
    board.remove("/usr/share/fonts/vx31.ttf");
    std::string out = run_to_its_end(board);  // no frame was shown
    EXPECT_NE(out.find("TTF  font open fail\n"), std::string::npos) << out;
}

// The font is opened only as a regular file: a FIFO or a folder planted in
// its place is no font, and the start-up ends.
TEST(WATCHER_SUITE, ASpecialFileInPlaceOfTheFontIsNoFont)
{
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        FakeClock clock;
        TestBoard board;
        prepare(board);
        SpecialFile planted(board, "/usr/share/fonts/vx31.ttf", kind);
        ReadDeadline deadline;
        std::string out = run_to_its_end(board);
        EXPECT_NE(out.find("TTF  font open fail\n"), std::string::npos) << out;
    }
}
