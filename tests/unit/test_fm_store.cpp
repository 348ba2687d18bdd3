// The radio's tuner interface, station store and list menu, on a board with
// the emulated tuner: what reaches the tuner, the mixer and the two files.
#include "battery_volume.h"
#include "fm_files.h"
#include "kernel_controls.h"
#include "list_menu.h"
#include "program.h"
#include "radio.h"
#include "special_files.h"
#include "station_store.h"
#include "test_board.h"
#include "tuner.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const TUNER_LOG = "/board/tuner.log";

// The tuner's log lines from the first one after `skip` lines.
std::vector<std::string> log_lines(const TestBoard &board, size_t skip = 0)
{
    std::istringstream in(board.read(TUNER_LOG));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    // A skip beyond the end gives an empty list instead of an iterator past it, so a test can ask
    // for the lines added since it last counted them.
    return std::vector<std::string>(lines.begin() + std::min(skip, lines.size()), lines.end());
}

// Names the program as it does at start: the radio owns the tuner and the
// station list.
void select_program(ProgramId program)
{
    program_select(program);
    if (program == PROGRAM_FM_RADIO)
        fm_store_own_tuner();
}

// fm_radio's records on a fresh board, with the tuner powered and `list`
// and `attr` as the files (empty: no file).
void start_radio(const TestBoard &board, const std::string &list = "", const std::string &attr = "")
{
    if (!list.empty())
        board.write(FM_LIST_FILE, list);
    if (!attr.empty())
        board.write(FM_ATTR_FILE, attr);
    board.write("/usr/etc/fm/keep", "");
    select_program(PROGRAM_FM_RADIO);
    captured_stdout([] {
        // The order matters: fmInit creates the records, fmReadEternalData fills them,
        // fmSetFreqLimit takes the band from the area just read, and fmSetChannelName numbers the
        // stations that lie in that band.
        ASSERT_EQ(fmInit(), 0);
        fmReadEternalData();
        fmSetFreqLimit();
        fmSetChannelName();
    });
}

void stop_radio()
{
    captured_stdout([] { fmFini(); });
}

std::string label(int slot) { return std::string(pstInternalFmList[slot].ch_label, 4); }

}  // namespace

// Frequencies are in kHz and go out divided by 100 and cut down, so 101750 becomes 1017.
// Thresholds outside 1 to 3 go out as 2, which is why 0 and 4 give the same line, and
// sys_set_fm_mute passes its argument on as it is. Of these calls only the two probes print.
TEST(FmTuner, RequestsCarryChannelsOfOneHundredKilohertz)
{
    TestBoard board;
    select_program(PROGRAM_FM_RADIO);
    ASSERT_EQ(fm_Init(), 0);
    std::string out = captured_stdout([] {
        radio_set_frequency(87500);
        radio_set_frequency(101750);
        radio_auto_frequency(76000, AREA_JAPAN);
        radio_auto_frequency(87000, 2);
        radio_set_signal_level(0);
        radio_set_signal_level(4);
        radio_set_signal_level(3);
        init_max_volume();
        sys_set_fm_mute(1);
        sys_set_fm_mute(0);
    });
    fm_Deinit();
    EXPECT_EQ(out, "tmp_freq = 760\ntmp_freq = 870\n");
    EXPECT_EQ(log_lines(board), (std::vector<std::string>{"POWER_ON", "SET_FREQ 875", "SET_FREQ 1017",
                                                          "PROBE_JAPAN 760", "PROBE 870", "SET_SIGNAL 2",
                                                          "SET_SIGNAL 2", "SET_SIGNAL 3", "SET_VOLUME 1",
                                                          "SET_AUDIO 1", "SET_AUDIO 0", "POWER_OFF"}));
}

TEST(FmTuner, WithoutTheDeviceInitFailsAndNoRecordsExist)
{
    TestBoard board;
    board.remove("/dev/fm_rda5807p");
    select_program(PROGRAM_FM_RADIO);
    int result = 0;
    EXPECT_EQ(captured_stdout([&] { result = fmInit(); }), "can not open /dev/fm_rda5807p device!\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pstInternalFmList, nullptr);
    EXPECT_EQ(pstFmAttr, nullptr);
}

TEST(FmTuner, OpenTwiceAndClose)
{
    select_program(PROGRAM_FM_RADIO);
    // The flag is global and outlives a test, so it is reset before the first call. radio_open
    // gives 0 when it switches the radio on and 1 when it was on already; radio_close gives 1
    // either way.
    radio_active = 0;
    EXPECT_EQ(radio_open(), 0);
    EXPECT_EQ(radio_open(), 1);
    EXPECT_EQ(radio_working(), 1);
    EXPECT_EQ(radio_close(), 1);
    EXPECT_EQ(radio_working(), 0);
    EXPECT_EQ(radio_close(), 1);
}

// The mixer value holds the level once per channel, one byte each: 60 * 256 + 60 = 15420 and 100 *
// 256 + 100 = 25700. Steps above 30 act as 30, so 35 also gives 25700. With the headphones out
// ("0") the level is 0 even at step 20.
TEST(FmTuner, VolumeFollowsTheHeadphones)
{
    // Every call writes the mixer; the amplifier is on exactly while the
    // level is above 0.
    struct Case {
        const char *headphones;  // null: no such file
        int step;
        int amp;
        const char *mixer;
    } cases[] = {
        {"1\n", 20, 1, "volume=15420\n"},  // 60 on both channels
        {"1\n", 30, 1, "volume=25700\n"},  // 100
        {"1\n", 35, 1, "volume=25700\n"},
        {"1\n", 0, 0, "volume=0\n"},
        {"0\n", 20, 0, "volume=0\n"},
        {nullptr, 20, 1, "volume=15420\n"},  // a state that cannot be read counts as in
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + (c.headphones ? c.headphones : "none"));
        TestBoard board;
        if (c.headphones)
            board.write("/proc/jz/hp_vx31", c.headphones);
        else
            board.remove("/proc/jz/hp_vx31");
        select_program(PROGRAM_FM_RADIO);
        // The amplifier the other way first, so that the switch shows.
        amp_on = 1 - c.amp;
        board.write("/proc/jz/amp", std::to_string(amp_on) + "\n");
        std::string out = captured_stdout([&] { radio_set_volume(c.step); });
        EXPECT_EQ(amp_on, c.amp);
        EXPECT_EQ(board.read("/proc/jz/amp").substr(0, 1), c.amp ? "1" : "0");
        EXPECT_EQ(board.read("/board/mixer"), c.mixer);
        EXPECT_EQ(out.find("audosd"), std::string::npos) << "the radio does not announce the amplifier";
    }
}

// Among these areas 4 alone has the 76 to 90 MHz band; the others, also 0, 7 and a negative one,
// fall back to 87 to 108 MHz. Both limits belong to the band.
TEST(FmStore, BandLimitsByArea)
{
    struct Case {
        int area, low, high;
    } cases[] = {{1, 87000, 108000}, {2, 87000, 108000}, {3, 87000, 108000}, {4, 76000, 90000},
                 {0, 87000, 108000}, {7, 87000, 108000}, {-4, 87000, 108000}};
    TestBoard board;
    start_radio(board);
    for (const Case &c : cases) {
        pstFmAttr->area = c.area;
        fmSetFreqLimit();
        EXPECT_EQ(min_freq, c.low) << c.area;
        EXPECT_EQ(max_freq, c.high) << c.area;
        EXPECT_TRUE(fm_in_band(c.low) && fm_in_band(c.high)) << c.area;
        EXPECT_FALSE(fm_in_band(c.low - 1) || fm_in_band(c.high + 1) || fm_in_band(0)) << c.area;
    }
    stop_radio();
}

// A slot starts with the label of its place, CH01 for slot 0, and numbering overwrites only slots
// whose station is in the band. In the first case the stations become CH01, CH02 and CH03 while
// the empty slot 1 keeps its own CH02, so a label may occur twice. In the Japan case 101.7 lies
// outside 76 to 90 MHz: slot 0 is passed over, and slot 1 is both CH01 and the first to play.
TEST(FmStore, StationsInTheBandAreNumberedCountedAndPlayedOthersKept)
{
    struct Case {
        const char *what;
        int area;
        std::map<int, int32_t> slots;
        std::vector<std::string> labels;  // of slots 0..n-1 after numbering
        int count;
        int first;  // the slot that listening starts with, -1 none
    } cases[] = {
        {"gaps keep their labels", 3, {{0, 87500}, {2, 99000}, {3, 105300}}, {"CH01", "CH02", "CH02", "CH03"}, 3, 0},
        {"Japan hides 101.7", 4, {{0, 101700}, {1, 80000}, {2, 76000}}, {"CH01", "CH01", "CH02"}, 2, 1},
        {"out of every band", 2, {{0, 120000}, {1, -87500}, {5, 90000}}, {"CH01", "CH02", "CH03"}, 1, 5},
        {"none", 2, {}, {"CH01"}, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        start_radio(board, fm_list_file(c.slots), fm_attr_file({0, 1, 2, 1, c.area, -1, 20}));
        for (size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(label(int(i)), c.labels[i]) << i;
        int count = 0;
        EXPECT_EQ(captured_stdout([&] { count = fmGetChannelNum(); }),
                  "fm list count is " + std::to_string(c.count) + "\n");
        EXPECT_EQ(count, c.count);
        int plays = 0;
        captured_stdout([&] { plays = fmProcListenRadio(); });
        EXPECT_EQ(plays, c.first >= 0 ? 1 : 0);
        if (c.first >= 0) {
            EXPECT_EQ(nFmListCurIndex, c.first);
            EXPECT_EQ(pstFmAttr->cur_index, c.first);
            EXPECT_EQ(cur_freq, c.slots.at(c.first));
            EXPECT_EQ(log_lines(board).back(), "SET_FREQ " + std::to_string(cur_freq / 100));
        }
        // Out-of-band stations stay in the file.
        captured_stdout([] { fmWriteEternalData(); });
        // The file begins with slot 0's frequency as four little-endian bytes; in the Japan case
        // that is the 101700 that was neither counted nor played.
        EXPECT_EQ(board.read(FM_LIST_FILE).substr(0, 4), le32(uint32_t(c.slots.count(0) ? c.slots.at(0) : 0)));
        stop_radio();
    }
}

// The search goes on from the current slot, passes empty slots and the out-of-band slot 5, and
// wraps at the ends: 1 goes to 20, and 39 back to 1. Index 40, one past the last slot, still works
// for previous, which then finds 39, but not for next; 41 backwards and -1 forwards do nothing.
TEST(FmStore, NextAndPreviousWrapOverTheStationsInTheBand)
{
    // Stations in slots 1, 20 and 39; slot 5 holds one outside the band.
    const std::map<int, int32_t> slots = {{1, 88000}, {5, 120000}, {20, 95000}, {39, 107000}};
    struct Case {
        int from;
        bool next;
        int to;  // -1: nothing plays
    } cases[] = {
        {1, true, 20},  {20, true, 39}, {39, true, 1},  {1, false, 39}, {39, false, 20}, {20, false, 1},
        {0, false, 39}, {40, false, 39}, {40, true, -1}, {41, false, -1}, {-1, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
        TestBoard board;
        start_radio(board, fm_list_file(slots));
        nFmListCurIndex = c.from;
        // Start-up has logged lines already, so only those after this count belong to the switch:
        // one SET_FREQ for a change, none for a refusal.
        size_t before = log_lines(board).size();
        captured_stdout([&] { c.next ? fmChannelNext() : fmChannelPrev(); });
        if (c.to < 0) {
            EXPECT_EQ(nFmListCurIndex, c.from);
            EXPECT_TRUE(log_lines(board, before).empty());
        } else {
            EXPECT_EQ(nFmListCurIndex, c.to);
            EXPECT_EQ(cur_freq, slots.at(c.to));
            EXPECT_EQ(log_lines(board, before), std::vector<std::string>{"SET_FREQ " + std::to_string(cur_freq / 100)});
        }
        stop_radio();
    }
}

TEST(FmStore, OneStationComesBackToItself)
{
    TestBoard board;
    start_radio(board, fm_list_file({{7, 99000}}));
    nFmListCurIndex = 7;
    captured_stdout([] { fmChannelNext(); });
    EXPECT_EQ(nFmListCurIndex, 7);
    captured_stdout([] { fmChannelPrev(); });
    EXPECT_EQ(nFmListCurIndex, 7);
    stop_radio();
}

// The list has slots 0 to 39. With an index outside them the calls return 0 and leave the list
// alone, and 12345 is a marker in cur_freq that any write to it would replace.
TEST(FmStore, IndicesOutsideTheListTouchNothing)
{
    TestBoard board;
    start_radio(board, fm_list_file({{0, 99000}}));
    for (int index : {-1, 40, 41, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(fmInternalFmListSet(index, 95000), 0);
        EXPECT_EQ(fmListenRadio(index), 0);
        nFmListCurIndex = index;
        cur_freq = 12345;
        fmResumeFreqNumber();
        EXPECT_EQ(cur_freq, 12345);
    }
    // A playing station whose index is outside the list: listening starts
    // with the first station instead.
    radio_active = 1;
    pstFmAttr->cur_index = 40;
    EXPECT_EQ(fmProcListenRadio(), 1);
    EXPECT_EQ(nFmListCurIndex, 0);
    // A playing station whose slot was emptied: the same.
    pstFmAttr->cur_index = 0;
    nFmListCurIndex = 0;
    pstInternalFmList[5].freq = 101000;
    // A frequency of 0 marks an empty slot, so slot 5 is now the first station.
    pstInternalFmList[0].freq = 0;
    EXPECT_EQ(fmProcListenRadio(), 1);
    EXPECT_EQ(nFmListCurIndex, 5);
    EXPECT_EQ(cur_freq, 101000);
    // Setting a slot returns the stored frequency, or 0 when it is refused; 120000 is above the
    // default area's limit of 108000.
    EXPECT_EQ(fmInternalFmListSet(3, 120000), 0);
    EXPECT_EQ(fmInternalFmListSet(3, 91300), 91300);
    EXPECT_EQ(pstInternalFmList[3].freq, 91300);
    stop_radio();
}

// Digit 1 stands for 10 MHz and digit 2 for 1 MHz. A step past a limit lands on the opposite limit
// and drops the remainder: 100500 + 10000 = 110500 is above 108000, so the result is 87000. A step
// that ends exactly on a limit stays there, as 80000 + 10000 = 90000 does in area 4.
TEST(FmStore, FrequencyStepsWrapAtTheBandEnds)
{
    struct Case {
        int area, from, digit;
        bool up;
        int to;
    } cases[] = {
        {2, 87000, 0, false, 108000}, {2, 100500, 1, true, 87000}, {2, 108000, 0, true, 87000},
        {2, 99000, 2, true, 100000},  {2, 99000, 1, false, 89000}, {2, 96000, 1, false, 108000},
        {4, 76000, 0, false, 90000},  {4, 89500, 2, true, 76000},  {4, 80000, 1, true, 90000},
    };
    TestBoard board;
    start_radio(board);
    for (const Case &c : cases) {
        pstFmAttr->area = c.area;
        fmSetFreqLimit();
        EXPECT_EQ(fm_freq_step(c.from, c.digit, c.up), c.to) << c.from << " digit " << c.digit;
    }
    stop_radio();
}

// The pointer runs over 406 pixels in proportion to the band, from 31 at the low limit to 437 at
// the high one: 97500 is halfway between 87000 and 108000, so it stands at 31 + 203 = 234. The
// narrower band of area 4 is spread over the same width.
TEST(FmStore, PointerAndDigitFramePlaces)
{
    struct Case {
        int area, khz, x;
    } cases[] = {{2, 87000, 31}, {2, 108000, 437}, {2, 97500, 234}, {4, 76000, 31}, {4, 90000, 437}, {4, 83000, 234}};
    TestBoard board;
    start_radio(board);
    for (const Case &c : cases) {
        pstFmAttr->area = c.area;
        fmSetFreqLimit();
        EXPECT_EQ(fm_pointer_x(c.khz), c.x) << c.khz;
    }
    // From 100 MHz on there is one digit more in front, which moves each of the three frames 20
    // pixels to the right.
    EXPECT_EQ(fm_digit_frame_x(87500, 0), 246);
    EXPECT_EQ(fm_digit_frame_x(87500, 1), 146);
    EXPECT_EQ(fm_digit_frame_x(87500, 2), 186);
    EXPECT_EQ(fm_digit_frame_x(101700, 0), 266);
    EXPECT_EQ(fm_digit_frame_x(101700, 1), 166);
    EXPECT_EQ(fm_digit_frame_x(101700, 2), 206);
    stop_radio();
}

// A row is the four label characters, a space and the frequency in MHz, padded to five characters.
// Tenths are cut, not rounded: 99950 gives 99.9. Label bytes that cannot be printed, zero among
// them, become spaces, so a damaged label does not end the row early.
TEST(FmStore, ListRowTexts)
{
    struct Case {
        std::string label;
        int khz;
        const char *text;
    } cases[] = {
        {"CH01", 87500, "CH01  87.5"},
        {"CH02", 101700, "CH02 101.7"},
        {"CH40", 108000, "CH40 108.0"},
        {"CH03", 76000, "CH03  76.0"},
        {std::string("C\0\0H", 4), 91300, "C  H  91.3"},
        {"\xff\x01H7", 99950, "  H7  99.9"},
    };
    for (const Case &c : cases) {
        char out[20];
        memset(out, 'x', sizeof out);
        fm_list_row_text(out, c.label.data(), c.khz);
        EXPECT_STREQ(out, c.text);
    }
}

// The window shows eight rows from the top index. Going down from row 7 of 12 makes the cursor 8
// and the top 1, so rows 1 to 8 show; going up from row 0 wraps to 11 with the top at 12 - 8 = 4.
// The lists shorter than the window keep top 0.
TEST(FmStore, ListMenuWrapsAndScrollsEightRows)
{
    struct Case {
        int count, cur, top;
        bool add;
        int new_cur, new_top;
    } cases[] = {
        {5, 4, 0, true, 0, 0},    {5, 0, 0, false, 4, 0},   {12, 7, 0, true, 8, 1},  {12, 11, 4, true, 0, 0},
        {12, 0, 0, false, 11, 4}, {12, 4, 4, false, 3, 3},  {2, 1, 0, true, 0, 0},   {1, 0, 0, true, 0, 0},
    };
    for (const Case &c : cases) {
        // The count goes first, because SetCurIndex takes an index only if it lies within it; the
        // menu state is global and carries over from the case before.
        SetMenuCount(c.count);
        SetCurIndex(c.cur);
        SetTopIndex(c.top);
        c.add ? AddMenuIndex() : ReduceMenuIndex();
        EXPECT_EQ(GetCurIndex(), c.new_cur) << c.count << " " << c.cur << (c.add ? " add" : " reduce");
        EXPECT_EQ(GetTopIndex(), c.new_top) << c.count << " " << c.cur;
    }
    SetMenuCount(3);
    SetCurIndex(1);
    SetCurIndex(3);
    SetCurIndex(-1);
    EXPECT_EQ(GetCurIndex(), 1) << "indices outside the rows are not taken";
}

TEST(FmStore, FilesAreWrittenSealedByteForByte)
{
    // fm_radio writes both files, its volume step into the attributes;
    // fm_settings writes the attributes alone, their volume as it was read.
    TestBoard board;
    // Slot 3 is the second station in the band, so its label is written as CH02 and not as the
    // CH04 of its place.
    start_radio(board, fm_list_file({{0, 87500}, {3, 101700}}), fm_attr_file({0, 1, 3, 1, 2, 3, 12}));
    // fm_radio saves the running volume, not the one in the record: 12 was read, 17 is written.
    fm_volume = 17;
    pstFmAttr->cur_index = 3;
    captured_stdout([] { EXPECT_EQ(fmWriteEternalData(), 0); });
    EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file({{0, 87500}, {3, 101700}}, {{3, "CH02"}}));
    EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 3, 1, 2, 3, 17}));
    // The 40 slots take 32 bytes each, 1280 in all, and the attributes are seven 4-byte words; a
    // 4-byte seal behind each makes 1284 and 32.
    EXPECT_EQ(board.read(FM_LIST_FILE).size(), 1284u);
    EXPECT_EQ(board.read(FM_ATTR_FILE).size(), 32u);
    EXPECT_FALSE(board.exists(std::string(FM_LIST_FILE) + ".tmp"));
    stop_radio();

    board.remove(FM_LIST_FILE);
    board.write(FM_ATTR_FILE, fm_attr_file({0, 1, 1, 1, 4, 5, 9}));
    program_select(PROGRAM_FM_SETTINGS);
    captured_stdout([] {
        ASSERT_EQ(fmInit(), 0);
        fmReadEternalData();
        pstFmAttr->area = 2;
        fm_volume = 28;
        fmWriteEternalData();
        fmFini();
    });
    EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 1, 1, 2, 5, 9}));
    EXPECT_FALSE(board.exists(FM_LIST_FILE));
}

// The two programs fill in different defaults: threshold 2 and area 3 for the radio, 3 and 2 for
// the settings. The short files carry a fitting seal, so it is their length that gets them
// refused: 996 + 4 gives the 1000 in the message. In the damaged file byte 8, the low byte of the
// threshold, is changed under an unchanged seal.
TEST(FmStore, DefaultsAndWhatIsReadFromTheFiles)
{
    const std::string empty_list = fm_list_content({});
    struct Case {
        const char *what;
        ProgramId program;
        std::string list, attr;  // empty: no file
        std::vector<int32_t> written_attr;
        int volume;      // fm_volume after reading (fm_radio)
        int signal;      // the threshold sent to the tuner, 0 none
        const char *message;  // printed while reading, or null
    } cases[] = {
        {"fm_radio without files", PROGRAM_FM_RADIO, "", "", {0, 1, 2, 1, 3, -1, 20}, 20, 2, nullptr},
        {"fm_settings without files", PROGRAM_FM_SETTINGS, "", "", {0, 1, 3, 1, 2, -1, 20}, 0, 0, nullptr},
        {"volume 35 is used as 30", PROGRAM_FM_RADIO, "", fm_attr_file({0, 1, 3, 1, 2, -1, 35}),
         {0, 1, 3, 1, 2, -1, 30}, 30, 3, nullptr},
        {"a damaged file gives the defaults", PROGRAM_FM_RADIO, "",
         fm_attr_file({0, 1, 3, 1, 2, -1, 5}).replace(8, 1, "\x01"), {0, 1, 2, 1, 3, -1, 20}, 20, 2, "CRC ERROR!"},
        {"a short attributes file is not taken", PROGRAM_FM_RADIO, "",
         sealed(words({0, 1, 3, 1, 4, 2, 7}).substr(0, 20)), {0, 1, 2, 1, 3, -1, 20}, 20, 2, nullptr},
        {"a short station file is not taken", PROGRAM_FM_RADIO, sealed(fm_list_content({{0, 99000}}).substr(0, 996)),
         "", {0, 1, 2, 1, 3, -1, 20}, 20, 2,
         "Fread return val not euq the FM_LIST_SIZE,maybe something is wrong   fsize = 1000\n!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        if (!c.list.empty())
            board.write(FM_LIST_FILE, c.list);
        if (!c.attr.empty())
            board.write(FM_ATTR_FILE, c.attr);
        board.write("/usr/etc/fm/keep", "");
        select_program(c.program);
        std::string out = captured_stdout([] {
            ASSERT_EQ(fmInit(), 0);
            fmReadEternalData();
        });
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
        if (c.program == PROGRAM_FM_RADIO) {
            EXPECT_EQ(fm_volume, c.volume);
            EXPECT_NE(out.find("fm   signal  =  "), std::string::npos) << out;
            EXPECT_EQ(log_lines(board).back(), "SET_SIGNAL " + std::to_string(c.signal));
        } else {
            EXPECT_FALSE(board.exists(TUNER_LOG)) << "fm_settings never opens the tuner";
        }
        captured_stdout([] { fmWriteEternalData(); });
        EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file(c.written_attr));
        if (c.program == PROGRAM_FM_RADIO) {
            EXPECT_EQ(board.read(FM_LIST_FILE), sealed(empty_list));
        }
        captured_stdout([] { fmFini(); });
    }
}

TEST(FmStore, ANegativeVolumeIsRaisedWhenTheRadioOpens)
{
    TestBoard board;
    start_radio(board, fm_list_file({{0, 99000}}), fm_attr_file({0, 1, 2, 1, 2, -1, -2}));
    // Reading limits the volume only at the top, where 35 becomes 30, so -2 stays until
    // fmRadioOpen raises it to 0.
    EXPECT_EQ(fm_volume, -2);
    captured_stdout([] { fmRadioOpen(); });
    EXPECT_EQ(fm_volume, 0);
    EXPECT_EQ(board.read("/board/mixer"), "volume=0\n");
    captured_stdout([] { fmVolumeSub(); });
    EXPECT_EQ(fm_volume, 0);
    // Two calls more than the 30 steps from 0 to the maximum, so the last ones have to stop at 30.
    for (int i = 0; i < 32; ++i)
        captured_stdout([] { fmVolumeAdd(); });
    EXPECT_EQ(fm_volume, 30);
    EXPECT_EQ(board.read("/board/mixer"), "volume=25700\n");
    stop_radio();
}

TEST(FmStore, AFreeFrequencyPlaysOnlyInTheBand)
{
    TestBoard board;
    start_radio(board);
    nFmListCurIndex = 4;
    size_t before = log_lines(board).size();
    EXPECT_EQ(fmListenTmpRadio(120000), 0);
    EXPECT_EQ(fmListenTmpRadio(91300), 1);
    EXPECT_EQ(cur_freq, 91300);
    EXPECT_EQ(nFmListCurIndex, 4);
    EXPECT_EQ(radio_working(), 1);
    // The refused 120000 left no line. The accepted frequency is set before the sound is switched
    // on.
    EXPECT_EQ(log_lines(board, before), (std::vector<std::string>{"SET_FREQ 913", "SET_AUDIO 1"}));
    // Unlike fmListenTmpRadio, fmSetFreq pulls a value to the nearer limit instead of refusing it.
    fmSetFreq(200000);
    EXPECT_EQ(cur_freq, 108000);
    fmSetFreq(1000);
    EXPECT_EQ(cur_freq, 87000);
    stop_radio();
    EXPECT_EQ(radio_working(), 0);
    EXPECT_EQ(log_lines(board).back(), "POWER_OFF");
}

TEST(FmStore, SpecialFilesAtEitherPathGiveTheDefaultsAndASaveReplacesThem)
{
    for (const char *path : {FM_LIST_FILE, FM_ATTR_FILE}) {
        for (Special kind : EVERY_SPECIAL) {
            SCOPED_TRACE(std::string(path) + " " + special_name(kind));
            TestBoard board;
            // Opening a FIFO that has no writer blocks a plain reader, so the reads get a
            // deadline.
            ReadDeadline deadline;
            // The content handed over is a valid attributes file with area 4; finding the default
            // area 3 afterwards shows that it was not taken.
            SpecialFile planted(board, path, kind, fm_attr_file({0, 1, 3, 1, 4, 2, 9}));
            start_radio(board);
            EXPECT_EQ(pstFmAttr->area, 3);
            EXPECT_EQ(captured_stdout([] { fmGetChannelNum(); }), "fm list count is 0\n");
            pstInternalFmList[0].freq = 99000;
            int saved = 0;
            captured_stdout([&] { saved = fmWriteEternalData(); });
            // The save renames its file over a FIFO or a link; a folder stays.
            if (kind == Special::directory) {
                // A file cannot be renamed over a folder, so the save has to report the failure.
                EXPECT_EQ(saved, -1);
            } else {
                EXPECT_EQ(saved, 0);
                EXPECT_EQ(board.read(path), path == FM_LIST_FILE ? fm_list_file({{0, 99000}})
                                                                 : fm_attr_file({0, 1, 2, 1, 3, -1, 20}));
            }
            stop_radio();
        }
    }
}
