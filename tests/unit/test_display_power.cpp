/*
 * Runs the backlight, idle dimming, LCD flush and CPU clock code against a test board on which the
 * kernel's files are ordinary files, and compares what reaches them. A check usually goes through
 * written(), which clears one such file, runs an action and returns what the action left there.
 * The code under test keeps its state in globals such as brightness_dimmed, tv_flag and
 * last_cpu_freq, which are not part of the board. Tests of the backlight therefore select a
 * program, load the launcher's settings and call brightness_init, in that order, before they act.
 */
#include "display_power.h"
#include "program.h"
#include "sealed_files.h"
#include "settings.h"
#include "special_files.h"
#include "test_board.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

const char *const BACKLIGHT = "/proc/jz/lcd_backlight";
const char *const LCD_FLUSH = "/proc/jz/lcd_flush";
const char *const TVOUT = "/proc/jz/tvout";
const char *const CPU_SPEED = "/sys/devices/system/cpu/cpu0/cpufreq/scaling_setspeed";
// Differs from an empty string, so a file that was created but left empty is not taken for one
// that was not written.
const char *const NOTHING = "<nothing written>";

// The launcher's settings with their checksum file, read by sys_init.
void launcher_settings(const TestBoard &board, int bright, int dimmer_delay)
{
    std::string text = "Theme = \"zova_en\"\nBright = " + std::to_string(bright) +
                       "\nDimmerDelay = " + std::to_string(dimmer_delay) + "\n";
    // The files must be complete before sys_init reads them. Its output is captured only to keep
    // it out of the test log.
    write_launcher_settings(board, text);
    captured_stdout([] { sys_init(); });
}

// What `fn` wrote to the kernel file `path`, or NOTHING.
template <class Fn> std::string written(const TestBoard &board, const char *path, Fn fn)
{
    // Removing the file first means that its existence afterwards proves a write by fn. The result
    // is the file's final content, so two writes inside one fn cannot be told from one.
    board.remove(path);
    fn();
    return board.exists(path) ? board.read(path) : NOTHING;
}

// A kernel file that exists but cannot be opened for writing.
void make_unwritable(const TestBoard &board, const char *path)
{
    board.remove(path);
    // A directory in the file's place makes opening for writing fail even for root, whom
    // permission bits would not stop. The remove above is needed because a directory cannot be
    // created over an existing file.
    std::filesystem::create_directories(board.path(path));
}

}  // namespace

TEST(ProcFiles, WriteProcIntSendsDigitsInAZeroFilledRecord)
{
    TestBoard board;
    for (int value : {60, 0, -5, 432000, 2147483647}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(written(board, BACKLIGHT, [&] { write_proc_int(BACKLIGHT, value); }),
                  kernel_record(std::to_string(value)));
    }
    // Level 60 byte for byte: '6', '0' and thirty zero bytes.
    write_proc_int(BACKLIGHT, 60);
    // Checked without kernel_record, so that an error shared by the helper and the writer would
    // still be noticed.
    std::string sent = board.read(BACKLIGHT);
    ASSERT_EQ(sent.size(), 32u);
    EXPECT_EQ(sent[0], '6');
    EXPECT_EQ(sent[1], '0');
    EXPECT_EQ(sent.find_first_not_of('\0', 2), std::string::npos);

    make_unwritable(board, BACKLIGHT);
    write_proc_int(BACKLIGHT, 1);  // skipped silently
    write_proc_int("/proc/jz/no_such_dir/x", 1);
    EXPECT_FALSE(board.exists("/proc/jz/no_such_dir/x"));
}

TEST(ProcFiles, ReadProcIntTakesTheLeadingNumber)
{
    TestBoard board;
    // The number is taken from the first line alone, so "\n5\n" gives 0. Leading blanks are
    // skipped and text after the digits is ignored. At most eight characters count, which turns
    // 123456789 into 12345678.
    const struct {
        const char *content;
        int value;
    } cases[] = {
        {"1\n", 1},        {"42\n7\n", 42},   {"  -7 mV\n", -7},        {"2", 2},
        {"abc\n", 0},      {"", 0},           {"\n5\n", 0},             {"123456789\n", 12345678},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        board.write(TVOUT, c.content);
        // Starts with the opposite of the expected answer, so a call that did not set it would
        // fail the check. The missing-file case below does the same with true.
        bool opened = false;
        EXPECT_EQ(read_proc_int(TVOUT, &opened), c.value);
        EXPECT_TRUE(opened);
    }
    board.remove(TVOUT);
    bool opened = true;
    EXPECT_EQ(read_proc_int(TVOUT, &opened), 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(read_proc_int(TVOUT), 0);

    // A kernel file is a regular file; anything else planted there reads as
    // a missing file.
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        SpecialFile planted(board, TVOUT, kind, "1\n");
        // Set back to true on each round because the read before it left false, and an untouched
        // flag would otherwise pass.
        opened = true;
        EXPECT_EQ(read_proc_int(TVOUT, &opened), 0);
        EXPECT_FALSE(opened);
        EXPECT_EQ(captured_stdout([] { EXPECT_EQ(get_tvdev_value(), 0); }), "can't open the dev jz/tvout!\n");
    }
}

TEST(Backlight, CloseWritesOnceAndOpenWhileLitWritesNothing)
{
    TestBoard board;
    program_select(PROGRAM_FM_RADIO);
    launcher_settings(board, 77, 5);
    captured_stdout([] { brightness_init(); });

    EXPECT_EQ(fm_get_dim_flag(), 0);
    // fm_open_bklight returns 1 when the light was already on and 0 when it had to switch it on;
    // -1 is neither.
    int result = -1;
    EXPECT_EQ(written(board, BACKLIGHT, [&] { result = fm_open_bklight(); }), NOTHING);
    EXPECT_EQ(result, 1);

    EXPECT_EQ(written(board, BACKLIGHT, [] { fm_close_bklight(); }), kernel_record("0"));
    EXPECT_EQ(fm_get_dim_flag(), 1);
    // The dim flag is already 1, so a second close has nothing to send.
    EXPECT_EQ(written(board, BACKLIGHT, [] { fm_close_bklight(); }), NOTHING);

    EXPECT_EQ(written(board, BACKLIGHT, [&] { result = fm_open_bklight(); }), kernel_record("77"));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fm_get_dim_flag(), 0);

    // An unwritable backlight still moves the flag.
    make_unwritable(board, BACKLIGHT);
    // The flag follows the request and not the success of the write. After a failed close the
    // light counts as dark, so the next open goes through its full path again.
    ap_close_bklight();
    EXPECT_EQ(ap_get_dim_flag(), 1);
    ap_open_bklight();
    EXPECT_EQ(ap_get_dim_flag(), 0);
}

TEST(Backlight, BrightnessInitReadsTheTvStateExceptInThePlayer)
{
    // Only the value 1 means TV; 2 gives flag 0 as well as 0 does. The DimmerDelay of 5 seconds
    // appears in the printout as 5000 milliseconds. In the player the file says 1, yet the flag
    // stays 0 and nothing is printed, since brightness_init does not read the TV state there.
    const struct {
        ProgramId program;
        const char *tvout;  // null: no file
        int tv_flag;
        const char *printed;
    } cases[] = {
        {PROGRAM_TUNOVA_SET, "1\n", 1, "sys_level = 77 sys_bklight_time = 5000 tv_flag = 1\n"},
        {PROGRAM_FM_RADIO, "2\n", 0, "sys_level = 77 sys_bklight_time = 5000 tv_flag = 0\n"},
        {PROGRAM_FM_SETTINGS, "0\n", 0, "sys_level = 77 sys_bklight_time = 5000 tv_flag = 0\n"},
        {PROGRAM_FM_SETTINGS, nullptr, 0,
         "can't open the dev jz/tvout!\nsys_level = 77 sys_bklight_time = 5000 tv_flag = 0\n"},
        {PROGRAM_TUNOVA, "1\n", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tvout ? c.tvout : "missing") + " in program " +
                     std::to_string(c.program));
        TestBoard board;
        program_select(c.program);
        launcher_settings(board, 77, 5);
        if (c.tvout)
            board.write(TVOUT, c.tvout);
        else
            board.remove(TVOUT);
        // Set to dimmed on purpose, so that the check below shows brightness_init clearing it.
        brightness_dimmed = 1;
        std::string printed;
        // The two captures are nested so that a single call to brightness_init yields both the
        // backlight write and the printed text.
        EXPECT_EQ(written(board, BACKLIGHT, [&] { printed = captured_stdout([] { brightness_init(); }); }),
                  NOTHING)
            << "the level is not written at start";
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(int(tv_flag), c.tv_flag);
        EXPECT_EQ(brightness_dimmed, 0);
        EXPECT_EQ(sys_level, 77);
    }
}

TEST(Backlight, PlayerTakesTheTvStateFromItsOwnStartUp)
{
    const struct {
        const char *tvout;
        int value;
        const char *printed;
    } cases[] = {
        {"1\n", 1, ""},
        {"2\n", 2, ""},
        {"0\n", 0, ""},
        {nullptr, 0, "can't open the dev jz/tvout!\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tvout ? c.tvout : "missing");
        TestBoard board;
        program_select(PROGRAM_TUNOVA);
        if (c.tvout)
            board.write(TVOUT, c.tvout);
        else
            board.remove(TVOUT);
        int value = -1;
        EXPECT_EQ(captured_stdout([&] { value = get_tvdev_value(); }), c.printed);
        EXPECT_EQ(value, c.value);
        // get_tvdev_value passes the raw number on, 2 included, so the caller has to reduce it to
        // a flag: only 1 becomes 1.
        set_tv_flag(value == 1 ? 1 : 0);
        EXPECT_EQ(int(tv_flag), c.value == 1 ? 1 : 0);
        // tv_flag may be 1 here while get_tv_flag returns 0, so in the player the two cannot stand
        // in for each other.
        EXPECT_EQ(get_tv_flag(), 0) << "the player always draws its LCD layout";
    }
}

// The idle rule driven through a loop's events: each step is a key-down or a
// bare pass at a tick, with what the backlight then received.
TEST(IdleRule, DimsAfterTheDelayAndTheWakeUpKeyIsConsumed)
{
    enum Kind { PASS, KEY };
    struct Step {
        Kind kind;
        unsigned now;
        bool consumed;
        std::string backlight;
    };
    // The idle time must be exceeded, not just reached. Started at 1000 with 5000 ms, tick 6000
    // does nothing and 6001 dims. The key at 8000 finds the screen dark, so it lights it and is
    // consumed. The key at 9000 finds it lit, passes through and moves the limit to 14000, so
    // 14001 dims. In the TV scenario waking writes 0, yet the screen counts as lit, and the key at
    // 7001 is therefore not consumed.
    const struct {
        const char *name;
        ProgramId program;
        int dimmer_delay;  // seconds
        const char *tvout;
        std::vector<Step> steps;
    } scenarios[] = {
        {"5 s delay",
         PROGRAM_TUNOVA_SET,
         5,
         "0\n",
         {{PASS, 6000, false, NOTHING},
          {PASS, 6001, false, kernel_record("0")},
          {PASS, 7000, false, NOTHING},
          {KEY, 8000, true, kernel_record("77")},
          {PASS, 8001, false, NOTHING},
          {KEY, 9000, false, NOTHING},
          {PASS, 14000, false, NOTHING},
          {PASS, 14001, false, kernel_record("0")}}},
        {"key-down restarts the idle time",
         PROGRAM_FM_RADIO,
         5,
         "0\n",
         {{KEY, 5000, false, NOTHING},
          {PASS, 6001, false, NOTHING},
          {PASS, 10000, false, NOTHING},
          {PASS, 10001, false, kernel_record("0")}}},
        {"DimmerDelay 0 never dims",
         PROGRAM_FM_SETTINGS,
         0,
         "0\n",
         {{PASS, 1001, false, NOTHING},
          {PASS, 4000000000u, false, NOTHING},
          {KEY, 4000000001u, false, NOTHING}}},
        {"TV active at start: the wake-up key writes 0",
         PROGRAM_FM_SETTINGS,
         5,
         "1\n",
         {{PASS, 6001, false, kernel_record("0")}, {KEY, 7000, true, kernel_record("0")}, {KEY, 7001, false, NOTHING}}},
    };
    for (const auto &s : scenarios) {
        SCOPED_TRACE(s.name);
        TestBoard board;
        program_select(s.program);
        launcher_settings(board, 77, s.dimmer_delay);
        // Must precede brightness_init, which takes the TV flag from this file.
        board.write(TVOUT, s.tvout);
        captured_stdout([] { brightness_init(); });
        IdleRule idle;
        idle.start(1000);
        for (const Step &step : s.steps) {
            SCOPED_TRACE(step.now);
            bool consumed = false;
            // Each step clears the backlight file before it acts, so it sees its own write and not
            // one left by an earlier step.
            std::string sent = written(board, BACKLIGHT, [&] {
                if (step.kind == KEY)
                    consumed = idle.on_key_down(step.now);
                else
                    idle.on_pass(step.now);
            });
            EXPECT_EQ(sent, step.backlight);
            EXPECT_EQ(consumed, step.consumed);
        }
    }
}

TEST(IdleRule, PlayerWakesToADarkLcdWhileOnTheTv)
{
    TestBoard board;
    program_select(PROGRAM_TUNOVA);
    launcher_settings(board, 77, 5);
    board.write(TVOUT, "1\n");
    brightness_init();
    // In the player brightness_init leaves the TV flag at 0, so it is set separately and
    // afterwards, as the program's own start does.
    set_tv_flag(get_tvdev_value() == 1 ? 1 : 0);
    IdleRule idle;
    idle.start(0);
    EXPECT_EQ(written(board, BACKLIGHT, [&] { idle.on_pass(5001); }), kernel_record("0"));
    // The key is consumed and the dim flag clears as on any wake-up; just the level sent is 0
    // instead of 77.
    EXPECT_EQ(written(board, BACKLIGHT, [&] { EXPECT_TRUE(idle.on_key_down(6000)); }), kernel_record("0"));
    EXPECT_EQ(ap_get_dim_flag(), 0);
}

TEST(FlushSwitch, RecordAndSingleByteWriters)
{
    TestBoard board;
    EXPECT_EQ(written(board, LCD_FLUSH, [] { start_flush_screen(); }), kernel_record("1"));
    EXPECT_EQ(written(board, LCD_FLUSH, [] { stop_flush_screen(); }), kernel_record("0"));
    // This writer sends the bare character, without the zero filling of the records above.
    EXPECT_EQ(written(board, LCD_FLUSH, [] { set_vx31_lcd_flush(1); }), "1");
    EXPECT_EQ(written(board, LCD_FLUSH, [] { set_vx31_lcd_flush(0); }), "0");
    // Only 0 and 1 name a character of the switch.
    for (int bad : {2, -1, 48}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(written(board, LCD_FLUSH, [&] { set_vx31_lcd_flush(bad); }), NOTHING);
    }
    // There is nothing to compare here: both writers just have to return when the file cannot be
    // opened.
    make_unwritable(board, LCD_FLUSH);
    set_vx31_lcd_flush(1);
    start_flush_screen();
}

TEST(CpuClock, RequestsAreClampedAndRepeatsSkipped)
{
    // The rows build on one another. A request of 0 or below becomes 432 before it is compared
    // with the last one, while the limits 144 and 432 apply afterwards. So 100 writes 144000 and
    // is remembered as 100, and the following 144 writes the same speed again. After -7 the
    // remembered value is 432, so 432 and 0 are both repeats and write nothing.
    const struct {
        int request;  // MHz
        const char *khz;  // null: nothing written
    } sequence[] = {
        {0, "432000"},   {100, "144000"}, {144, "144000"}, {144, nullptr}, {500, "432000"},
        {500, nullptr},  {-7, "432000"},  {432, nullptr}, {0, nullptr},   {216, "216000"},
    };
    TestBoard board;
    program_select(PROGRAM_FM_RADIO);
    for (const auto &s : sequence) {
        SCOPED_TRACE(s.request);
        std::string printed;
        std::string sent = written(board, CPU_SPEED, [&] {
            printed = captured_stdout([&] { set_cpu_freq(s.request); });
        });
        if (s.khz) {
            EXPECT_EQ(sent, kernel_record(s.khz));
            EXPECT_EQ(printed, "-------set cur freq is--------- " +
                                   std::string(s.khz).substr(0, 3) + "\n");
        } else {
            EXPECT_EQ(sent, NOTHING);
            EXPECT_EQ(printed, "");
        }
    }
    // A clock file that cannot be written still counts as the last request.
    make_unwritable(board, CPU_SPEED);
    captured_stdout([] { set_cpu_freq(300); });
    EXPECT_EQ(last_cpu_freq, 300);
    // A fresh program start carries out its first request whatever it is.
    program_select(PROGRAM_FM_RADIO);
    // Clears away the directory that stood in for the clock file, so that the next request can
    // create a real one.
    board.remove(CPU_SPEED);
    captured_stdout([] { set_cpu_freq(300); });
    EXPECT_EQ(board.read(CPU_SPEED), kernel_record("300000"));
}

TEST(IdleRule, AWaitEndsAtItsDeadlineOrWhenALitScreenIsDueToDim)
{
    struct Case {
        int delay_ms;
        bool dimmed;
        unsigned bklight_time, deadline, expected;
    } cases[] = {
        {5000, false, 6000, 9000, 6001},              // dimming comes first
        {5000, false, 6000, 4000, 4000},              // the deadline comes first
        {0, false, 6000, 9000, 9000},                 // never dims
        {5000, true, 6000, 9000, 9000},               // dark already
        {5000, false, 0xFFFFFFF0u, 20, 0xFFFFFFF1u},  // across the wrap of the tick count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bklight_time);
        TestBoard board;
        program_select(PROGRAM_FM_RADIO);
        brightness_dimmed = c.dimmed ? 1 : 0;
        IdleRule idle;
        // The fields are set directly instead of through start(), so that a case can name the
        // exact tick and combine it freely with the delay.
        idle.delay_time = c.delay_ms;
        idle.bklight_time = c.bklight_time;
        EXPECT_EQ(idle.wait_deadline(c.deadline), c.expected);
    }
}
