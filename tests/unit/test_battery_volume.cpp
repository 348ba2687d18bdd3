/*
 * Tests the battery reading and gauge, the headphone state, the volume path to mixer and
 * amplifier, and the battery timer. Kernel files and devices are files on a TestBoard, so a test
 * plants a reading or deletes an output file, makes the call and looks at what was written. The
 * volume code remembers the amplifier state and the last mixer level between calls; the tests
 * therefore make a board and select a program before each independent case, and keep both for a
 * sequence of calls. What is written and printed depends on the selected program.
 */
#include "battery_tick.h"
#include "battery_volume.h"
#include "board.h"
#include "program.h"
#include "settings.h"
#include "sealed_files.h"
#include "special_files.h"
#include "stepped_clock.h"
#include "test_board.h"

#include <SDL.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

const char *const BATTERY = "/proc/jz/battery";
const char *const HEADPHONES = "/proc/jz/hp_vx31";
const char *const AMPLIFIER = "/proc/jz/amp";
const char *const MIXER_LOG = "/board/mixer.log";
// Tells an untouched amplifier from one that was sent an empty text, which read() alone would not.
const char *const NOTHING = "<nothing written>";

// A charging reading whose low 16 bits give `mv`.
int charging_reading(int mv) { return static_cast<int>(0x80000000u | static_cast<unsigned>((mv - 250) / 4)); }

// What `fn` wrote to the amplifier, or NOTHING.
template <class Fn> std::string amp_written(const TestBoard &board, Fn fn)
{
    // With the file gone beforehand, its presence afterwards proves that fn wrote to it, even if
    // it wrote the value that was there before.
    board.remove(AMPLIFIER);
    fn();
    return board.exists(AMPLIFIER) ? board.read(AMPLIFIER) : NOTHING;
}

// The mixer requests that `fn` made.
template <class Fn> std::string mixer_requests(const TestBoard &board, Fn fn)
{
    board.remove(MIXER_LOG);
    fn();
    // A missing log means that no request was made, so callers compare with an empty string.
    return board.exists(MIXER_LOG) ? board.read(MIXER_LOG) : "";
}

// 16-bit software surfaces, as the programs' pictures are after conversion.
struct Surface {
    SDL_Surface *s;
    Surface(int w, int h, Uint16 colour)
        : s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0))
    {
        SDL_FillRect(s, nullptr, colour);
    }
    ~Surface() { SDL_FreeSurface(s); }
    Uint16 at(int x, int y) const
    {
        // The pitch is in bytes and may include padding at the end of a row, so it is halved to
        // count 16-bit pixels; the width would not do.
        return static_cast<const Uint16 *>(s->pixels)[y * (s->pitch / 2) + x];
    }
};

// Pure colours for the 5-6-5 masks used above, so a pixel compares exactly.
constexpr Uint16 BLACK = 0x0000, RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F;

}  // namespace

TEST(Battery, ClassificationByMillivolts)
{
    // Each limit is tested on both sides: 4150, 3900, 3800 and 3700 mV belong to the higher state,
    // one millivolt less to the lower.
    const struct {
        int mv;
        int state;
    } cases[] = {
        {5000, BAT_STATE_FULL},   {4150, BAT_STATE_FULL},   {4149, BAT_STATE_LEVEL1},
        {3900, BAT_STATE_LEVEL1}, {3899, BAT_STATE_LEVEL2}, {3800, BAT_STATE_LEVEL2},
        {3799, BAT_STATE_LEVEL3}, {3700, BAT_STATE_LEVEL3}, {3699, BAT_STATE_EMPTY},
        {250, BAT_STATE_EMPTY},
    };
    for (const auto &c : cases)
        EXPECT_EQ(battery_classify(c.mv), c.state) << c.mv << " mV";

    // A reading counts steps of 4 mV above 250 mV: 975 * 4 + 250 = 4150.
    EXPECT_EQ(battery_millivolts(975), 4150);
    EXPECT_EQ(battery_millivolts(0), 250);
    // Only the low 16 bits measure; the top bit tells charging.
    EXPECT_EQ(battery_millivolts(charging_reading(3850)), 3850);
    // Bit 16 is set here and must be dropped, which leaves 900: 900 * 4 + 250 = 3850.
    EXPECT_EQ(battery_millivolts(0x10000 + 900), 3850);
}

// The gauge drawn on a real surface: the empty picture (red) on the left, the
// full one (green) on the right, the charging one (blue) whole.
TEST(Battery, GaugeSplitsTheEmptyAndFullPictures)
{
    // The gauge has its own limit for a full picture: 950 is 4050 mV and fills all 32 columns,
    // though battery_classify() calls that level 1. Below it, 949 (4046 mV) gives 20 columns, 912
    // (3898 mV) 16, 887 (3798 mV) 12 and 862 (3698 mV) none. While charging, the blue picture
    // gives way to the full one from 4150 mV on.
    const struct {
        int reading;
        int filled;  // green columns on the right; -1: charging picture
    } cases[] = {
        {975, 32}, {950, 32}, {949, 20}, {912, 16}, {887, 12}, {862, 0}, {0, 0},
        {charging_reading(3850), -1}, {charging_reading(3698), -1},
        {charging_reading(4150), 32}, {charging_reading(4400), 32},
    };
    Surface empty(BAT_GAUGE_W, BAT_GAUGE_H, RED);
    Surface full(BAT_GAUGE_W, BAT_GAUGE_H, GREEN);
    Surface charging(BAT_GAUGE_W, BAT_GAUGE_H, BLUE);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reading);
        for (auto [x, y] : {std::pair{440, 5}, std::pair{445, 4}}) {
            // A new black screen for each position, so that nothing from the previous drawing can
            // satisfy the checks.
            Surface screen(480, 272, BLACK);
            draw_battery_gauge(c.reading, x, y, empty.s, full.s, charging.s, screen.s);
            // Only the top and bottom rows are compared; together they show that the pictures are
            // drawn at full height.
            for (int row : {y, y + BAT_GAUGE_H - 1}) {
                for (int col = 0; col < BAT_GAUGE_W; ++col) {
                    // The filled part is counted from the right edge: with 20 filled, columns 0 to
                    // 11 are red and 12 to 31 green.
                    Uint16 want = c.filled < 0 ? BLUE : col >= BAT_GAUGE_W - c.filled ? GREEN : RED;
                    ASSERT_EQ(screen.at(x + col, row), want) << "column " << col << " row " << row;
                }
            }
            // Nothing outside the 32 x 22 box.
            EXPECT_EQ(screen.at(x - 1, y), BLACK);
            EXPECT_EQ(screen.at(x + BAT_GAUGE_W, y), BLACK);
            EXPECT_EQ(screen.at(x, y - 1), BLACK);
            EXPECT_EQ(screen.at(x, y + BAT_GAUGE_H), BLACK);
        }
    }
    // Missing pictures draw nothing and do not crash.
    Surface screen(480, 272, BLACK);
    // One call for the split gauge and one for the charging picture, as they use different
    // surfaces.
    draw_battery_gauge(912, 440, 5, nullptr, nullptr, nullptr, screen.s);
    draw_battery_gauge(charging_reading(3850), 440, 5, nullptr, nullptr, nullptr, screen.s);
    EXPECT_EQ(screen.at(450, 10), BLACK);
}

TEST(Battery, ReadingsComeFromTheKeptOpenFile)
{
    TestBoard board;
    program_select(PROGRAM_TUNOVA);
    board.write(BATTERY, "950\n");
    ASSERT_EQ(battery_init(), 0);
    EXPECT_EQ(get_bat_val(), 950);
    // The kernel refreshes the file; each reading starts from its beginning.
    const struct {
        const char *content;
        int reading;
    } cases[] = {
        {"887\n", 887}, {"-2147482673\n", -2147482673}, {"  912 mV\n", 912},
        {"no number\n", 0}, {"", 0}, {"99999999999999\n", 2147483647},
    };
    // The number may have blanks before it and text after it; without a number the reading is 0,
    // and one too large for an int stops at 2147483647. The negative case is a charging one: the
    // top bit set and 975 below it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        // The file is rewritten in place while battery_init()'s descriptor stays open, so a
        // reading that did not go back to the start would miss the new content.
        board.write(BATTERY, c.content);
        EXPECT_EQ(GetBatteryVal(), c.reading);
    }
    battery_deinit();
    // A second close must do no harm, and a reading without an open file is 0.
    battery_deinit();
    EXPECT_EQ(get_bat_val(), 0);

    board.remove(BATTERY);
    EXPECT_EQ(captured_stdout([] { EXPECT_EQ(battery_init(), -1); }), "can not open /proc/jz/battery!\n");
    EXPECT_EQ(get_bat_val(), 0);

    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        // Whatever stands at the path instead of a regular file, battery_init() must refuse it
        // with the same message as a missing file.
        SpecialFile planted(board, BATTERY, kind, "950\n");
        EXPECT_EQ(captured_stdout([] { EXPECT_EQ(battery_init(), -1); }), "can not open /proc/jz/battery!\n");
        EXPECT_EQ(get_bat_val(), 0);
    }
}

TEST(Battery, UpdaterCallsItLowBelow3800Millivolts)
{
    // No reading gives exactly 3800 mV, as readings are 4 mV apart, so 887 (3798) and 888 (3802)
    // are the closest on either side.
    const struct {
        const char *content;
        int low;
        const char *printed;
    } cases[] = {
        {"888\n", 0, "3802\n"},
        {"887\n", 1, "3798\n"},
        {"975\n", 0, "4150\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        TestBoard board;
        program_select(PROGRAM_UPDATER);
        board.write(BATTERY, c.content);
        ASSERT_EQ(battery_init(), 0);
        // Neither answer is -1, so a call that never set the value would show.
        int low = -1;
        EXPECT_EQ(captured_stdout([&] { low = bat_state(); }), c.printed);
        EXPECT_EQ(low, c.low);
        battery_deinit();
    }
}

TEST(Headphones, StateFromTheKernelFile)
{
    const struct {
        const char *content;  // null: no file
        int state;
        const char *printed;
    } cases[] = {
        {"1\n", 1, ""},
        {"0\n", 0, ""},
        {"", 0, ""},
        {nullptr, -1, "can not open /proc/jz/hp!\n"},
    };
    // An empty file counts as unplugged (0), while only a missing one is an error (-1) and prints
    // a message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content ? c.content : "missing");
        TestBoard board;
        program_select(PROGRAM_FM_RADIO);
        if (c.content)
            board.write(HEADPHONES, c.content);
        else
            board.remove(HEADPHONES);
        // Starts at 0 because -1 is a real answer here, the one for a missing file.
        int state = 0;
        EXPECT_EQ(captured_stdout([&] { state = get_hp_state(); }), c.printed);
        EXPECT_EQ(state, c.state);
    }
}

TEST(Volume, StepsGiveTheMixerWord)
{
    // A step is worth 3 percent, steps from 30 up give 100 and negative ones 0. The mixer word
    // holds the level once for each channel, in the low byte and the next: step 29 is level 87,
    // and 87 * 256 + 87 = 22359.
    const struct {
        int step;
        int level;
        const char *word;
        const char *amp;  // what the amplifier received; it starts off in the player
    } cases[] = {
        {30, 100, "25700", "1"}, {40, 100, "25700", "1"}, {29, 87, "22359", "1"},
        {1, 3, "771", "1"},      {0, 0, "0", nullptr},    {-3, 0, "0", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        TestBoard board;
        program_select(PROGRAM_TUNOVA);
        EXPECT_EQ(mixer_level_for_step(c.step), c.level);
        // The two helpers are nested around a single sys_set_vol(), so both outputs come from the
        // same call.
        std::string amp = amp_written(board, [&] {
            EXPECT_EQ(mixer_requests(board, [&] { sys_set_vol(c.step); }),
                      std::string("WRITE_VOLUME ") + c.word + "\n");
        });
        EXPECT_EQ(amp, c.amp ? kernel_record(c.amp) : NOTHING);
        // The flag follows the level, not the write: at level 0 it is 0 although nothing was sent
        // to the amplifier.
        EXPECT_EQ(amp_on, c.level > 0 ? 1 : 0);
        EXPECT_EQ(board_state_get("mixer", "volume"), c.word);
    }
}

// Each program's amplifier and mixer traffic over the same calls.
TEST(Volume, AmplifierAndRepeatedLevelsPerProgram)
{
    struct Call {
        int step;
        const char *amp;     // null: nothing written
        const char *mixer;   // mixer log lines
        const char *printed;
    };
    // The settings programs skip a level equal to the last one, which is why step 40 after 30
    // sends nothing (both are level 100), and they switch the amplifier off and say so even on a
    // first step of 0. The player sends the mixer each request, writes to the amplifier only when
    // its state changes, and prints nothing.
    const struct {
        ProgramId program;
        std::vector<Call> calls;
    } scenarios[] = {
        {PROGRAM_TUNOVA_SET,
         {{0, "0", "", "audosd close!\n"},
          {0, nullptr, "", ""},
          {10, "1", "WRITE_VOLUME 7710\n", "audosd open!\n"},
          {10, nullptr, "", ""},
          {11, nullptr, "WRITE_VOLUME 8481\n", ""},
          {0, "0", "WRITE_VOLUME 0\n", "audosd close!\n"}}},
        {PROGRAM_FM_SETTINGS,
         {{0, "0", "", "audosd close!\n"}, {30, "1", "WRITE_VOLUME 25700\n", "audosd open!\n"},
          {40, nullptr, "", ""}}},
        {PROGRAM_TUNOVA,
         {{0, nullptr, "WRITE_VOLUME 0\n", ""},
          {10, "1", "WRITE_VOLUME 7710\n", ""},
          {10, nullptr, "WRITE_VOLUME 7710\n", ""},
          {0, "0", "WRITE_VOLUME 0\n", ""}}},
    };
    for (const auto &s : scenarios) {
        // One board and one program selection for the whole sequence: the expected result of a
        // call depends on the calls before it.
        TestBoard board;
        program_select(s.program);
        for (size_t i = 0; i < s.calls.size(); ++i) {
            const Call &c = s.calls[i];
            SCOPED_TRACE("program " + std::to_string(s.program) + " call " + std::to_string(i));
            std::string mixer, printed;
            std::string amp = amp_written(board, [&] {
                mixer = mixer_requests(board, [&] { printed = captured_stdout([&] { sys_set_vol(c.step); }); });
            });
            EXPECT_EQ(amp, c.amp ? kernel_record(c.amp) : NOTHING);
            EXPECT_EQ(mixer, c.mixer);
            EXPECT_EQ(printed, c.printed);
        }
    }
}

TEST(Volume, RadioSwitchesTheAmplifierOffAtTheEnd)
{
    TestBoard board;
    program_select(PROGRAM_FM_RADIO);
    std::string printed;
    // The first close writes the 0 and returns 0; the second, below, finds the amplifier off
    // already, returns 1 and writes nothing.
    EXPECT_EQ(amp_written(board, [&] { printed = captured_stdout([] { EXPECT_EQ(audiosd_close(), 0); }); }),
              kernel_record("0"));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(amp_on, 0);
    EXPECT_EQ(amp_written(board, [] { EXPECT_EQ(audiosd_close(), 1); }), NOTHING);

    // The radio's own volume path switches it directly, without messages.
    EXPECT_EQ(amp_written(board, [&] { printed = captured_stdout([] { amp_switch_on(); }); }), kernel_record("1"));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(amp_written(board, [] { amp_switch_on(); }), NOTHING);
}

TEST(Volume, UnwritableAmplifierStillMovesTheFlag)
{
    TestBoard board;
    program_select(PROGRAM_TUNOVA);
    board.remove(AMPLIFIER);
    // A folder in the file's place makes opening for writing fail even for root, which a file
    // without write permission would not.
    std::filesystem::create_directories(board.path(AMPLIFIER));
    sys_set_vol(5);
    EXPECT_EQ(amp_on, 1);
    sys_set_vol(0);
    EXPECT_EQ(amp_on, 0);
}

TEST(Volume, MixerFailureMessagesPerProgram)
{
    {
        TestBoard board;
        program_select(PROGRAM_TUNOVA_SET);
        // With the device node gone, opening the mixer fails with ENOENT, the error text that the
        // radio's message ends with.
        board.remove("/dev/mixer");
        EXPECT_EQ(captured_stdout([] { sys_set_vol(20); }),
                  "Failed opening mixer for write - VOLUME");
        // The level counts as written: the same level is not tried again.
        EXPECT_EQ(last_mixer_vol, 60);
        EXPECT_EQ(captured_stdout([] { sys_set_vol(20); }), "");
        EXPECT_EQ(amp_on, 1);
    }
    {
        TestBoard board;
        program_select(PROGRAM_FM_RADIO);
        board.remove("/dev/mixer");
        std::string out;
        // The radio reports on standard error and the settings program on standard output, so both
        // are captured around one call to show that the other stays empty.
        std::string err = captured_stderr([&] { out = captured_stdout([] { write_mixer_volume(60); }); });
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, std::string("src/interface       ( 102)[err]: Failed opening mixer for write - VOLUME\n") +
                           strerror(ENOENT) + "\n");
    }
}

TEST(Volume, TheStartVolumeIsAStepFromZeroToThirtyAnnouncedWhereAsked)
{
    // The settings programs start at a third of the launcher's volume and
    // say so; the player starts at its stored step, silently.
    const struct {
        bool from_launcher;  // the step from SndVol `value`, or `value` itself
        int value;
        bool announce;
        int step;
        const char *printed;
        const char *word;
    } cases[] = {
        {true, 60, true, 20, "sys vol is 20\n", "15420"},
        {true, 95, true, 30, "sys vol is 30\n", "25700"},
        {true, 2, true, 0, "sys vol is 0\n", "0"},
        {true, -9, true, 0, "sys vol is 0\n", "0"},  // never a negative step
        {false, 12, false, 12, "", "9252"},
        {false, 45, false, 30, "", "25700"},
        {false, -2, false, 0, "", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.from_launcher ? " from the launcher" : ""));
        TestBoard board;
        program_select(PROGRAM_NONE);
        sys_vol = c.value;
        // The launcher's value is divided by 3: 60 gives 20, 2 gives 0, and 95 gives 31, which
        // ends up as 30.
        int given = c.from_launcher ? sys_volume_step() : c.value;
        int step = -1;
        std::string printed;
        // Exactly one request is expected for each start, also for step 0, so the mixer is set
        // even when the sound starts muted.
        std::string mixer =
            mixer_requests(board, [&] { printed = captured_stdout([&] { step = volume_start(given, c.announce); }); });
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(mixer, std::string("WRITE_VOLUME ") + c.word + "\n");
    }
    program_select(PROGRAM_NONE);
}

TEST(BatteryTick, PassesOnlyOnceAWholePeriodIsOverAndTheWaitEndsThere)
{
    // Time stands still between the step() calls, so the checks on the exact millisecond do not
    // depend on how fast the test runs.
    SteppedClock clock;
    BatteryTick tick;
    EXPECT_TRUE(tick.passed()) << "a tick never started is due at once";

    tick.restart();
    // A loop may wait until 1 ms past the period, as SDL_GetTicks() counts.
    auto expect_wait = [&](uint32_t left) {
        // SDL_GetTicks() is read on both sides of the call because the real clock may move
        // meanwhile: measured from `before` the wait is at least `left`, measured from `after` at
        // most `left`.
        Uint32 before = SDL_GetTicks();
        Uint32 deadline = tick.wait_deadline();
        Uint32 after = SDL_GetTicks();
        EXPECT_LE(deadline - after, left);
        EXPECT_GE(deadline - before, left);
    };
    // The wait includes the extra millisecond because passed() is still false on the period
    // itself; waking then would only send the loop round again.
    expect_wait(BATTERY_TICK_MS + 1);
    clock.step(BATTERY_TICK_MS);
    EXPECT_FALSE(tick.passed()) << "the tick passes after its period, not on it";
    expect_wait(1);
    clock.step(1);
    expect_wait(0);
    // A passed() that answers true also starts the next period, so the second call in a row is
    // false.
    EXPECT_TRUE(tick.passed());
    EXPECT_FALSE(tick.passed()) << "the next is a whole period on";

    // A key puts it a whole period off again.
    clock.step(2000);
    tick.restart();
    // By now 4000 ms have gone by since the last pass, enough for a tick, but only 2000 since the
    // restart. The 1001 below make that 3001, and the tick passes.
    clock.step(2000);
    EXPECT_FALSE(tick.passed());
    clock.step(1001);
    EXPECT_TRUE(tick.passed());
}
