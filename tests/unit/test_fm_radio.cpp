// The FM radio, run in-process on a fresh board with the emulated tuner:
// keys are queued with SDL_PushEvent (from a helper thread where they must
// wait for the program), and the tests read what the program left: the
// tuner's log and state, the mixer, the kernel files and the two files.
#include "board.h"
#include "clock.h"
#include "fm_files.h"
#include "list_menu.h"
#include "radio.h"
#include "pictures.h"
#include "radio_pages.h"
#include "screen_text.h"
#include "sdl_events.h"
#include "sound_screen.h"
#include "station_search.h"
#include "station_store.h"
#include "test_board.h"
#include "tuner.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// SDL's locks are made and taken inside the uninstrumented library, where
// ThreadSanitizer cannot see their order; only races on an SDL lock itself
// are let pass.
extern "C" const char *__tsan_default_suppressions() { return "race:SDL_CreateMutex\nrace:SDL_mutexP\n"; }

namespace {

const char *const HEADPHONES = "/proc/jz/hp_vx31";
const char *const STATIONS = "/board/tuner.stations";
const char *const NOTE = "/usr/local/apps/fm/resource/fm/hp_note_bk.png";
// Without its picture, each headset note the program shows leaves this
// message instead.
const std::string NOTE_SHOWN = std::string("Failed to load ") + NOTE + "\n";

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The tuner's log lines that begin with `prefix`.
std::vector<std::string> tuner_log(const TestBoard &board, const std::string &prefix = "")
{
    std::vector<std::string> picked;
    for (const std::string &l : lines_of(board.read("/board/tuner.log")))
        if (l.compare(0, prefix.size(), prefix) == 0)
            picked.push_back(l);
    return picked;
}

// A board the radio starts on: font, pictures, the launcher's settings
// (English, white text), the stations on the air and the radio's files
// (empty: none).
void prepare(const TestBoard &board, const std::string &stations, const std::string &list = "",
             const std::string &attr = "")
{
    board.put_font();
    board.put_artwork();
    std::string settings = "Theme = \"zova_en\"\nFontColor = \"#FFFFFF\"\nSndVol = 60\n";
    write_launcher_settings(board, settings);
    board.write("/usr/etc/fm/keep", "");
    board.write(STATIONS, stations);
    if (!list.empty())
        board.write(FM_LIST_FILE, list);
    if (!attr.empty())
        board.write(FM_ATTR_FILE, attr);
}

// Waits up to `seconds` for `done`; false when it never came.
bool wait_until(const std::function<bool()> &done, double seconds = 30)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The search's pauses pass at once and are added up here.
// 32 bits: a 64-bit atomic would need libatomic on the device's processor.
std::atomic<uint32_t> slept_ms{0};
uint64_t fake_now() { return slept_ms.load(); }
void fake_sleep(uint32_t ms) { slept_ms += ms; }
const ClockSeam FAKE = {fake_now, fake_sleep};

struct FakeClock {
    FakeClock()
    {
        slept_ms = 0;
        clock_set_seam(&FAKE);
    }
    ~FakeClock() { clock_set_seam(nullptr); }
};

// The search's pauses pass at once until the tuner has probed the channel
// of `probe` (a line of its log); from then on each pause lets a millisecond
// pass and leaves the clock as it is, so that the search holds there, unable
// to run past the key or quit the test sends.
const TestBoard *held_board = nullptr;
std::string held_probe;
std::atomic<bool> held{false};
void held_sleep(uint32_t ms)
{
    if (!held && !tuner_log(*held_board, held_probe).empty())
        held = true;
    if (held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
        slept_ms += ms;
}
const ClockSeam HELD = {fake_now, held_sleep};

struct ClockHeldAt {
    ClockHeldAt(const TestBoard &board, const std::string &probe)
    {
        held_board = &board;
        held_probe = probe;
        held = false;
        slept_ms = 0;
        clock_set_seam(&HELD);
    }
    ~ClockHeldAt() { clock_set_seam(nullptr); }
};

void wait_for_search_end()
{
    EXPECT_TRUE(wait_until(fm_search_running, 10)) << "no search started";
    EXPECT_TRUE(wait_until([] { return !fm_search_running(); })) << "the search did not end";
}

void press_downs(std::initializer_list<SDLKey> keys)
{
    for (SDLKey k : keys)
        press(k);
}

struct ProgramRun {
    int status = -1;
    std::string out;
};

// Set once run_radio's program has returned.
std::atomic<bool> radio_ended{false};

// The whole program: `before` queues keys ahead of it (SDL's video is up, so
// the queue survives the program's own start), `during` runs on a helper
// thread while the program does.
ProgramRun run_radio(const std::function<void()> &before, const std::function<void()> &during = {})
{
    EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    before();
    ProgramRun run;
    std::thread helper;
    if (during)
        helper = std::thread(during);
    radio_ended = false;
    run.out = captured_stdout([&] { run.status = fm_radio_main(1, nullptr); });
    radio_ended = true;
    if (helper.joinable())
        helper.join();
    return run;
}

// The program up to its main loop, a piece of it, and its end.
template <class Fn> std::string with_radio(Fn fn)
{
    return captured_stdout([&] {
        ASSERT_EQ(fm_radio_start(), 0);
        fn();
        fm_radio_end();
    });
}

// "channel strength" lines.
std::string stations_on_air(const std::vector<std::pair<int, int>> &list)
{
    std::string s;
    for (auto [channel, strength] : list)
        s += std::to_string(channel) + " " + std::to_string(strength) + "\n";
    return s;
}

const std::string BOARD_STATIONS =
    stations_on_air({{875, 3}, {901, 2}, {968, 3}, {1017, 1}, {1053, 2}, {1080, 3}, {776, 3}, {802, 2}, {825, 1}});

}  // namespace

// ---- The automatic search ----

struct SearchCase {
    const char *what;
    int area, threshold;
    std::string stations;
    const char *request;
    int first, last;              // the channels probed, in order
    std::vector<int32_t> found;   // kHz, in slot order
};

void PrintTo(const SearchCase &c, std::ostream *os) { *os << c.what; }

class FmSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(FmSearch, ProbesTheBandAndStoresWhatIsReceived)
{
    const SearchCase &c = GetParam();
    FakeClock clock;
    TestBoard board;
    // A station plays before the search, and the old list is gone after it.
    prepare(board, c.stations, fm_list_file({{0, 99900}, {39, 100000}}),
            fm_attr_file({0, 1, c.threshold, 1, c.area, -1, 20}));
    int active = -1, cur_index = -2, done = -1, count = -1;
    std::string out = with_radio([&] {
        fmListenRadio(0);
        sys_set_fm_mute(1);
        fm_auto_search();
        active = radio_working();
        cur_index = pstFmAttr->cur_index;
        done = search_done.load();
        count = nFmListCurIndex;
    });
    std::vector<std::string> probes;
    for (int ch = c.first; ch <= c.last; ++ch)
        probes.push_back(std::string(c.request) + " " + std::to_string(ch));
    std::vector<std::string> seen;
    for (std::string l : tuner_log(board, "PROBE")) {
        size_t found_at = l.find(" found");
        seen.push_back(found_at == std::string::npos ? l : l.substr(0, found_at));
    }
    EXPECT_EQ(seen, probes);
    // 50 ms after each channel, 1000 ms after the band's last one.
    bool whole_band = c.found.size() < 40;
    EXPECT_EQ(slept_ms.load(), 50u * (c.last - c.first) + (whole_band ? 1000 : 50));
    EXPECT_NE(out.find("tmp_freq = " + std::to_string(c.first) + "\n"), std::string::npos);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(count, int(c.found.size()));
    EXPECT_EQ(active, 0);
    EXPECT_EQ(cur_index, -1);
    EXPECT_EQ(board_state_get("tuner", "audio"), "0");
    std::map<int, int32_t> slots;
    for (size_t i = 0; i < c.found.size(); ++i)
        slots[int(i)] = c.found[i];
    EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file(slots));
    EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, c.threshold, 1, c.area, -1, 20}));
    EXPECT_EQ(board.read("/sys/devices/system/cpu/cpu0/cpufreq/scaling_setspeed").substr(0, 6), "216000");
}

std::string forty_and_more()
{
    std::vector<std::pair<int, int>> all;
    for (int ch = 870; ch <= 1080; ++ch)
        all.push_back({ch, 3});
    return stations_on_air(all);
}

std::vector<int32_t> khz_from(int first, int count)
{
    std::vector<int32_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back((first + i) * 100);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Bands, FmSearch,
    testing::Values(SearchCase{"Europe", 3, 2, BOARD_STATIONS, "PROBE", 870, 1080, {87500, 90100, 96800, 105300, 108000}},
                    SearchCase{"Japan", 4, 3, BOARD_STATIONS, "PROBE_JAPAN", 760, 900, {77600, 87500}},
                    SearchCase{"Forty", 2, 1, forty_and_more(), "PROBE", 870, 909, khz_from(870, 40)}),
    [](const testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.what); });

TEST(FmRadio, ACancelledSearchKeepsWhatItFound)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS, fm_list_file({{0, 99900}}));
    ClockHeldAt clock(board, "PROBE 970");
    int done = -1, active = -1;
    std::thread helper;
    std::string out = with_radio([&] {
        helper = std::thread([&] {
            wait_until([&] { return !tuner_log(board, "PROBE 970").empty(); }, 10);
            press(SDLK_LCTRL);
        });
        fm_auto_search();
        done = search_done.load();
        active = radio_working();
    });
    helper.join();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(active, 0);
    std::vector<std::string> probes = tuner_log(board, "PROBE");
    ASSERT_FALSE(probes.empty());
    // The cancel lands between two channels, a few after 97.0 MHz at most.
    EXPECT_GE(probes.size(), 101u);
    EXPECT_LT(probes.size(), 106u);
    EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file({{0, 87500}, {1, 90100}, {2, 96800}}));
    EXPECT_EQ(board_state_get("tuner", "audio"), "0");
}

// ---- Listening ----

TEST(FmRadio, ListenWithAnEmptyListSearchesThenPlaysTheFirstStation)
{
    FakeClock clock;
    TestBoard board;
    prepare(board, forty_and_more());
    ProgramRun run = run_radio([] { press_downs({SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL}); },
                        [] {
                            wait_for_search_end();
                            press_downs({SDLK_LALT, SDLK_LALT});
                        });
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> log = tuner_log(board);
    std::vector<std::string> after_search(std::find(log.begin(), log.end(), "PROBE 909 found") + 1, log.end());
    EXPECT_EQ(after_search, (std::vector<std::string>{"SET_FREQ 870", "SET_AUDIO 1", "POWER_OFF"}));
    EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 2, 1, 3, 0, 20}));
    std::map<int, int32_t> slots;
    for (int i = 0; i < 40; ++i)
        slots[i] = 87000 + 100 * i;
    EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file(slots));
}

TEST(FmRadio, ListeningKeys)
{
    // Stations 87.5, 90.1 (CH02) and 105.3 MHz; out of band 120 MHz in slot 1.
    const std::string list = fm_list_file({{0, 87500}, {1, 120000}, {2, 90100}, {5, 105300}});
    struct Case {
        const char *what;
        std::vector<SDLKey> keys;  // after Listen radio
        std::vector<std::string> tuned;  // the SET_FREQ channels after the first, in order
        const char *mixer;
        std::vector<int32_t> slots;  // kHz of slots 0, 2, 5 when saved
        int cur_index, volume;
    } cases[] = {
        {"volume up twice", {SDLK_UP, SDLK_UP}, {}, "volume=16962\n", {87500, 90100, 105300}, 0, 22},
        {"volume down", {SDLK_DOWN}, {}, "volume=14649\n", {87500, 90100, 105300}, 0, 19},
        {"next, next, next wraps", {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}, {"901", "1053", "875"}, "volume=15420\n",
         {87500, 90100, 105300}, 0, 20},
        {"previous wraps", {SDLK_LEFT}, {"1053"}, "volume=15420\n", {87500, 90100, 105300}, 5, 20},
        {"adjust to 91.3 and store",
         {SDLK_RIGHT, SDLK_LCTRL, SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_LCTRL},
         {"901", "902", "903", "913"}, "volume=15420\n", {87500, 91300, 105300}, 2, 20},
        // Left unconfirmed, the adjustment goes: the station plays again.
        {"adjusting wraps at the band end", {SDLK_LCTRL, SDLK_RIGHT, SDLK_RIGHT, SDLK_UP, SDLK_LALT},
         {"1080", "875"}, "volume=15420\n", {87500, 90100, 105300}, 0, 20},
        {"an adjustment left unconfirmed: the station plays when the page opens again",
         {SDLK_LCTRL, SDLK_DOWN, SDLK_LALT, SDLK_LCTRL}, {"876", "875"}, "volume=15420\n",
         {87500, 90100, 105300}, 0, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board, BOARD_STATIONS, list);
        ProgramRun run = run_radio([&] {
            press(SDLK_LCTRL);
            for (SDLKey k : c.keys)
                press(k);
            press_downs({SDLK_LALT, SDLK_LALT});
        });
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> tuned;
        for (const std::string &l : tuner_log(board, "SET_FREQ "))
            tuned.push_back(l.substr(9));
        ASSERT_FALSE(tuned.empty());
        EXPECT_EQ(tuned.front(), "875");
        EXPECT_EQ(std::vector<std::string>(tuned.begin() + 1, tuned.end()), c.tuned);
        EXPECT_EQ(board.read("/board/mixer"), c.mixer);
        EXPECT_EQ(board.read(FM_LIST_FILE),
                  fm_list_file({{0, c.slots[0]}, {1, 120000}, {2, c.slots[1]}, {5, c.slots[2]}},
                               {{2, "CH02"}, {5, "CH03"}}));
        EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 2, 1, 3, c.cur_index, c.volume}));
    }
}

TEST(FmRadio, OneStationInTheBandIgnoresNextAndPrevious)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS, fm_list_file({{3, 96800}, {4, 80000}}));
    ProgramRun run = run_radio([] { press_downs({SDLK_LCTRL, SDLK_RIGHT, SDLK_LEFT, SDLK_LALT, SDLK_LALT}); });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(tuner_log(board, "SET_FREQ"), std::vector<std::string>{"SET_FREQ 968"});
    EXPECT_NE(run.out.find("fm list count is 1\n"), std::string::npos);
}

TEST(FmRadio, HeadphonesPulledSilenceTheRadioAndPluggedBackRestoreIt)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS, fm_list_file({{0, 87500}}));
    board.remove(NOTE);
    std::string silenced, restored;
    ProgramRun run = run_radio([] { press(SDLK_LCTRL); },
                        [&] {
                            // The listening loop has looked at the headphones once when
                            // its first pass set the volume again: the mixer's fifth
                            // write, after those of the start, the main menu's first
                            // pass and the two of playing the station.
                            EXPECT_TRUE(wait_until([&] { return lines_of(board.read("/board/mixer.log")).size() >= 5; }));
                            EXPECT_FALSE(tuner_log(board, "SET_AUDIO 1").empty());
                            board.write(HEADPHONES, "0\n");
                            EXPECT_TRUE(wait_until([&] { return board.read("/board/mixer") == "volume=0\n"; }));
                            silenced = board.read("/proc/jz/amp").substr(0, 1);
                            board.write(HEADPHONES, "1\n");
                            EXPECT_TRUE(wait_until([&] { return board.read("/board/mixer") == "volume=15420\n"; }));
                            restored = board.read("/proc/jz/amp").substr(0, 1);
                            press_downs({SDLK_LALT, SDLK_LALT});
                        });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(silenced, "0");
    EXPECT_EQ(restored, "1");
    EXPECT_EQ(count_of(run.out, NOTE_SHOWN), 1) << run.out;
}

TEST(FmRadio, WithoutHeadphonesNothingPlaysOrSearches)
{
    FakeClock clock;
    TestBoard board;
    prepare(board, BOARD_STATIONS, fm_list_file({{0, 87500}}));
    board.write(HEADPHONES, "0\n");
    board.remove(NOTE);
    ProgramRun run = run_radio([] {
        press(SDLK_LCTRL);                             // Listen radio
        press_downs({SDLK_UP, SDLK_LCTRL});            // Updated station list
        press_downs({SDLK_UP, SDLK_LCTRL, SDLK_LCTRL, SDLK_LCTRL});  // a station's Listen radio
        press_downs({SDLK_LALT, SDLK_LALT, SDLK_LALT});  // station menu, list, main menu
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(tuner_log(board, "SET_FREQ").empty());
    EXPECT_TRUE(tuner_log(board, "PROBE").empty());
    EXPECT_EQ(count_of(run.out, NOTE_SHOWN), 3) << run.out;
    EXPECT_EQ(slept_ms.load(), 3000u) << "each note for a second";
    EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file({{0, 87500}}));
}

// ---- The station list ----

TEST(FmRadio, DeletingStations)
{
    struct Case {
        const char *what;
        std::map<int, int32_t> slots;
        std::vector<SDLKey> keys;  // on the list page
        std::map<int, int32_t> left;
        std::map<int, std::string> labels;  // as the last numbering left them
        bool empty_message;
    } cases[] = {
        {"the focused last row of five, then the fourth",
         {{0, 87500}, {3, 90100}, {4, 96800}, {8, 101700}, {9, 105300}},
         {SDLK_UP, SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT},
         {{0, 87500}, {3, 90100}, {4, 96800}},
         {{3, "CH02"}, {4, "CH03"}, {8, "CH04"}, {9, "CH05"}},
         false},
        {"the only station", {{6, 99000}}, {SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_UP}, {}, {{6, "CH01"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board, BOARD_STATIONS, fm_list_file(c.slots));
        ProgramRun run = run_radio([&] {
            press_downs({SDLK_DOWN, SDLK_LCTRL});
            for (SDLKey k : c.keys)
                press(k);
            press(SDLK_LALT);
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.find("this is no list ,count is NULL!\n") != std::string::npos, c.empty_message) << run.out;
        EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file(c.left, c.labels));
        EXPECT_EQ(run.out.substr(run.out.size() - 18), "quit fm function!\n") << "the last key left the main menu";
    }
}

TEST(FmRadio, TheListShowsTheStationsOfTheBandInSlotOrder)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS, fm_list_file({{0, 101700}, {2, 87500}, {3, 120000}, {7, 90100}}));
    std::vector<std::string> rows;
    std::vector<int> slots;
    with_radio([&] {
        fm_draw_station_list();
        for (int r = 0; r < GetMenuCount(); ++r) {
            rows.push_back(list_row_text[r]);
            slots.push_back(list_slot_of_row[r]);
        }
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"CH01 101.7", "CH02  87.5", "CH03  90.1"}));
    EXPECT_EQ(slots, (std::vector<int>{0, 2, 7}));
}

// ---- Storing by hand ----

TEST(FmRadio, StoringByHand)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS, fm_list_file({{0, 99000}, {1, 99100}, {2, 99200}, {3, 105000}}));
    int active = -1, cur_index = -2;
    with_radio([&] {
        // Manual adjust; 87.1 stored, again (not stored twice), 88.1 and
        // 98.1 stored; back.
        press_downs({SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL, SDLK_LEFT, SDLK_DOWN, SDLK_LCTRL,
                     SDLK_LEFT, SDLK_DOWN, SDLK_LCTRL, SDLK_LALT});
        fm_search_menu();
        active = radio_working();
        cur_index = pstFmAttr->cur_index;
    });
    EXPECT_EQ(active, 0);
    EXPECT_EQ(cur_index, -1);
    EXPECT_EQ(tuner_log(board, "SET_FREQ"),
              (std::vector<std::string>{"SET_FREQ 871", "SET_FREQ 881", "SET_FREQ 981"}));
    EXPECT_EQ(board.read(FM_LIST_FILE),
              fm_list_file({{0, 87100}, {1, 88100}, {2, 98100}, {3, 105000}}, {{3, "CH04"}}));
}

TEST(FmRadio, TheFortiethStoreClosesThePage)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS);
    int left_in_queue = -1;
    with_radio([&] {
        push(SDL_KEYDOWN, SDLK_LCTRL);
        for (int i = 0; i < 40; ++i) {
            push(SDL_KEYDOWN, SDLK_DOWN);
            push(SDL_KEYDOWN, SDLK_LCTRL);
        }
        push(SDL_KEYDOWN, SDLK_DOWN);  // left for the page that comes next
        fm_search_menu();
        SDL_Event e;
        left_in_queue = SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS);
        SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS);
    });
    EXPECT_EQ(left_in_queue, 1);
    std::map<int, int32_t> slots;
    for (int i = 0; i < 40; ++i)
        slots[i] = 87100 + 100 * i;
    EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file(slots));
}

// ---- Start and end ----

TEST(FmRadio, StartsAndEndsInOrder)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS);
    ProgramRun run = run_radio([] { press(SDLK_LALT); });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("welcome to fm function!\n-------set cur freq is--------- 432\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("sys dir = /usr/local/dmenu/wallpapers/wallp.png\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fm   signal  =  2\n"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - 18), "quit fm function!\n");
    EXPECT_EQ(tuner_log(board), (std::vector<std::string>{"POWER_ON", "SET_VOLUME 1", "SET_SIGNAL 2", "POWER_OFF"}));
    EXPECT_EQ(board.read("/proc/jz/lcd_flush").substr(0, 1), "0");
    EXPECT_EQ(board.read("/proc/jz/amp").substr(0, 1), "0");
    EXPECT_EQ(board.read("/sys/devices/system/cpu/cpu0/cpufreq/scaling_setspeed").substr(0, 6), "144000");
    EXPECT_EQ(board.read(FM_LIST_FILE), fm_list_file({}));
    EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 2, 1, 3, -1, 20}));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// A quit event (a shutdown's SIGTERM, the window closed) ends the program
// from any page, with the normal end's save; the keys queued behind it are
// never taken (they would delete the first station and leave).
TEST(FmRadio, AQuitEventOnAnyPageEndsTheProgramWithItsSave)
{
    const std::vector<SDLKey> behind_the_quit = {SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL, SDLK_DOWN,
                                                 SDLK_LCTRL, SDLK_LALT, SDLK_LALT, SDLK_LALT, SDLK_LALT};
    struct Case {
        const char *what;
        std::vector<SDLKey> keys;  // before the quit
        int cur_index, volume;     // as saved
    } cases[] = {
        {"the main menu", {}, -1, 20},
        {"the listening page", {SDLK_LCTRL, SDLK_UP}, 0, 21},
        {"the listening page opened from the station menu",
         {SDLK_UP, SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL, SDLK_LCTRL, SDLK_UP}, 0, 21},
        {"adjusting on the listening page", {SDLK_LCTRL, SDLK_UP, SDLK_LCTRL, SDLK_DOWN}, 0, 21},
        {"the station menu",
         {SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT, SDLK_LCTRL, SDLK_LCTRL, SDLK_UP, SDLK_LALT, SDLK_UP,
          SDLK_LCTRL},
         0, 21},
        {"the search menu", {SDLK_UP, SDLK_LCTRL, SDLK_DOWN}, -1, 20},
        {"manual storing", {SDLK_UP, SDLK_LCTRL, SDLK_LCTRL}, -1, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board, BOARD_STATIONS, fm_list_file({{0, 87500}, {1, 90100}}));
        ProgramRun run = run_radio([&] {
            for (SDLKey k : c.keys)
                press(k);
            push_quit();
            for (SDLKey k : behind_the_quit)
                press(k);
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(run.out.size() - 18), "quit fm function!\n");
        EXPECT_EQ(board.read(FM_LIST_FILE).substr(0, 64), fm_list_file({{0, 87500}, {1, 90100}}).substr(0, 64))
            << "the stations as they were, saved";
        EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 2, 1, 3, c.cur_index, c.volume}));
        EXPECT_EQ(tuner_log(board).back(), "POWER_OFF");
        SDL_Quit();
    }
}

// A quit event during an automatic search stops the search thread, which is
// joined, and ends the program, which saves what the search had found.
TEST(FmRadio, AQuitEventDuringASearchEndsTheProgram)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS, fm_list_file({{0, 99900}}));
    ClockHeldAt clock(board, "PROBE 930");
    bool ended_by_the_quit = false;
    ProgramRun run = run_radio([] { press_downs({SDLK_UP, SDLK_LCTRL, SDLK_DOWN, SDLK_LCTRL}); },
                               [&] {
                                   EXPECT_TRUE(wait_until([&] { return !tuner_log(board, "PROBE 930").empty(); }, 20));
                                   push_quit();
                                   ended_by_the_quit = wait_until([] { return radio_ended.load(); }, 10);
                                   if (!ended_by_the_quit)
                                       press_downs({SDLK_LALT, SDLK_LALT});  // the way out of the main menu
                               });
    EXPECT_TRUE(ended_by_the_quit);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(fm_search_running());
    std::vector<std::string> probes = tuner_log(board, "PROBE");
    EXPECT_LT(probes.size(), 80u) << "the search went on after the quit";
    EXPECT_EQ(board.read(FM_LIST_FILE).substr(0, 64), fm_list_file({{0, 87500}, {1, 90100}}).substr(0, 64));
    EXPECT_EQ(run.out.substr(run.out.size() - 18), "quit fm function!\n");
}

// Without the tuner the program cannot run: it says so on the screen until
// a key, and leaves the clock and the loudness as a normal end would (the
// launcher's volume, SndVol 60: step 20), the amplifier off.
TEST(FmRadio, WithoutATunerItSaysSoAndPutsTheClockAndTheLoudnessBack)
{
    TestBoard board;
    prepare(board, BOARD_STATIONS, "", fm_attr_file({0, 1, 3, 1, 2, -1, 5}));
    board.remove("/dev/fm_rda5807p");
    ProgramRun run = run_radio([] { press(SDLK_LCTRL); });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("can not open /dev/fm_rda5807p device!\n"), std::string::npos) << run.out;
    EXPECT_EQ(board.read("/sys/devices/system/cpu/cpu0/cpufreq/scaling_setspeed").substr(0, 6), "144000");
    EXPECT_EQ(board.read("/board/mixer"), "volume=15420\n");
    EXPECT_EQ(board.read("/proc/jz/amp").substr(0, 1), "0");
    EXPECT_EQ(board.read("/proc/jz/lcd_flush").substr(0, 1), "0");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    EXPECT_FALSE(board.exists(FM_LIST_FILE));
    EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 3, 1, 2, -1, 5}));
}

TEST(FmRadio, WithoutTunerOrScreenItEndsWithStatusOneAndSavesNothing)
{
    struct Case {
        const char *what;
        bool tuner;
        const char *video;
        const char *message;
    } cases[] = {
        {"no screen", true, "no-such-driver", "fm main menu init fail!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board, BOARD_STATIONS, "", fm_attr_file({0, 1, 3, 1, 2, -1, 5}));
        if (!c.tuner)
            board.remove("/dev/fm_rda5807p");
        setenv("SDL_VIDEODRIVER", c.video, 1);
        int status = -1;
        std::string out = captured_stdout([&] { status = fm_radio_main(1, nullptr); });
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_FALSE(board.exists(FM_LIST_FILE));
        EXPECT_EQ(board.read(FM_ATTR_FILE), fm_attr_file({0, 1, 3, 1, 2, -1, 5}));
    }
}

// ---- The pages as drawn ----

namespace {

const std::string RES = "/usr/local/apps/fm/resource/fm/";
// Plain pictures, each in a colour of its own. The battery gauge has the
// frame's colour: the volume text overlaps it.
const SDL_Color WALL = {255, 0, 0, 0}, FRAME = {0, 0, 255, 0}, SCALE = {0, 255, 255, 0}, POINTER = {255, 255, 0, 0},
                DIGIT_FRAME = {255, 0, 255, 0}, SPEAKER = {0, 255, 0, 0}, POINT = {128, 128, 128, 0},
                SUB_BOX = {96, 0, 0, 0}, SUB_FOCUS = {0, 96, 0, 0}, NOTE_BOX = {0, 128, 255, 0};
SDL_Color digit_colour(int d) { return SDL_Color{Uint8(200), Uint8(20 + 20 * d), Uint8(0), 0}; }

void prepare_plain_pictures(const TestBoard &board)
{
    put_picture(board, "/usr/local/dmenu/wallpapers/wallp.png", 480, 272, WALL);
    put_picture(board, RES + "fm_big.png", 480, 272, FRAME);
    put_picture(board, RES + "select_tiao.png", 480, 40, SCALE);
    put_picture(board, RES + "select_kuang.png", 12, 20, POINTER);
    put_picture(board, RES + "select_kuang2.png", 40, 20, DIGIT_FRAME);
    put_picture(board, RES + "AudioSpeaker.png", 16, 16, SPEAKER);
    put_picture(board, RES + "point.png", 16, 60, POINT);
    for (int d = 0; d < 10; ++d)
        put_picture(board, RES + std::to_string(d) + ".png", 36, 60, digit_colour(d));
    put_picture(board, RES + "sub_bk.png", 200, 60, SUB_BOX);
    put_picture(board, RES + "sub_item.png", 200, 25, SUB_FOCUS);
    put_picture(board, NOTE, 200, 80, NOTE_BOX);
    for (const char *name : {"batzero_b.png", "batfull_b.png", "charge_b.png"})
        put_picture(board, RES + name, 32, 22, FRAME);
}

bool is(int x, int y, SDL_Color c) { return screen_pixel(x, y) == SDL_MapRGB(screen->format, c.r, c.g, c.b); }

// The digit pictures from x on, as (x, digit) pairs; '.' for the point.
testing::AssertionResult digits_shown(const std::vector<std::pair<int, char>> &places)
{
    for (auto [x, d] : places) {
        SDL_Color want = d == '.' ? POINT : digit_colour(d - '0');
        if (!is(x + 8, 150, want))
            return testing::AssertionFailure() << "no " << d << " at x " << x;
    }
    return testing::AssertionSuccess();
}

class RadioPages : public testing::Test {
protected:
    void SetUp() override
    {
        prepare(board, BOARD_STATIONS, fm_list_file({{0, 87500}, {1, 101700}}));
        prepare_plain_pictures(board);
    }

    // The program started, `fn`, its end; the texts rendered as the radio
    // kit renders them.
    template <class Fn> void with_pages(Fn fn)
    {
        with_radio([&] {
            font = TTF_OpenFont(board.path("/usr/share/fonts/vx31.ttf").c_str(), 15);
            ASSERT_NE(font, nullptr);
            fn();
            TTF_CloseFont(font);
            font = nullptr;
        });
    }

    testing::AssertionResult text(const char *t, int x, int y, SDL_Color base, int rows = -1)
    {
        return screen_shows(TTF_RenderUTF8_Blended(font, t, SDL_Color{255, 255, 255, 0}), t, x, y, base, rows);
    }
    testing::AssertionResult centred(const char *t, int y, SDL_Color base, int rows = -1)
    {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, t, &w, &h);
        return text(t, (480 - w) / 2, y, base, rows);
    }
    // The tuning frame's fixed parts and the pointer for `khz`.
    void expect_frame(int khz)
    {
        EXPECT_TRUE(text("STEREO", 60, 0, FRAME));
        EXPECT_TRUE(text("Station", 60, 30, FRAME));
        EXPECT_TRUE(text("MHz", 420, 130, FRAME));
        EXPECT_TRUE(is(5, 205, SCALE)) << "the scale at (0, 200)";
        int x = fm_pointer_x(khz);
        EXPECT_TRUE(is(x + 6, 215, POINTER)) << "the pointer at x " << x;
        EXPECT_TRUE(is(x - 2, 215, SCALE));
    }

    TestBoard board;
    TTF_Font *font = nullptr;
};

}  // namespace

TEST_F(RadioPages, TheListeningPageShowsTheStationItsVolumeAndTheAdjustment)
{
    with_pages([&] {
        ASSERT_EQ(fmListenRadio(0), 1);
        fm_volume = 5;
        fm_draw_listen_page(cur_freq);
        expect_frame(87500);
        EXPECT_TRUE(is(432, 35, SPEAKER));
        EXPECT_TRUE(text(" 5", 450, 25, FRAME)) << "the volume step in two characters";
        EXPECT_TRUE(text("CH01", 20, 130, FRAME));
        EXPECT_TRUE(digits_shown({{160, '8'}, {200, '7'}, {240, '.'}, {260, '5'}}));
        EXPECT_TRUE(is(140 + 8, 150, FRAME)) << "no hundreds digit below 100 MHz";
        EXPECT_TRUE(is(250, 110, FRAME)) << "no adjustment frame";

        // Adjusting the tens of MHz of 101.7 MHz.
        ASSERT_EQ(fmListenRadio(1), 1);
        adjust_mode = 1;
        adjust_digit = 1;
        fm_volume = 30;
        fm_draw_listen_page(cur_freq);
        expect_frame(101700);
        EXPECT_TRUE(text("30", 450, 25, FRAME));
        EXPECT_TRUE(text("CH02", 20, 130, FRAME));
        EXPECT_TRUE(digits_shown({{140, '1'}, {180, '0'}, {220, '1'}, {260, '.'}, {280, '7'}}));
        // The frame is drawn over the text's lowest rows.
        EXPECT_TRUE(centred("Manual adjust", 80, FRAME, 13));
        EXPECT_TRUE(is(166 + 20, 110, DIGIT_FRAME)) << "the frame over the tens";
        EXPECT_TRUE(is(266 + 20, 110, FRAME));
        EXPECT_TRUE(is(206 + 20, 110, FRAME));
        adjust_mode = 0;
        adjust_digit = 0;
    });
}

// What the page shows after an adjustment left without the select key is
// what the tuner plays: the station's frequency.
TEST_F(RadioPages, AfterAnUnconfirmedAdjustmentThePageShowsWhatIsTuned)
{
    with_pages([&] {
        ASSERT_EQ(fmListenRadio(0), 1);
        press_downs({SDLK_LCTRL, SDLK_DOWN, SDLK_DOWN, SDLK_LALT});  // adjust to 87.7, back
        fm_listen_loop();
        ASSERT_EQ(fmProcListenRadio(), 1);  // the main menu's Listen radio
        fm_draw_listen_page(cur_freq);
        EXPECT_TRUE(digits_shown({{160, '8'}, {200, '7'}, {240, '.'}, {260, '5'}}));
    });
    EXPECT_EQ(tuner_log(board, "SET_FREQ").back(), "SET_FREQ 875") << "the tuner plays what the page shows";
}

TEST_F(RadioPages, TheSearchPagesAndTheNotes)
{
    with_pages([&] {
        cur_freq = 96800;
        SetMenuCount(2);
        SetCurIndex(0);
        fm_draw_search_menu();
        expect_frame(96800);
        EXPECT_TRUE(is(185, 118, SUB_BOX));
        EXPECT_TRUE(centred("Manual adjust", 121, SUB_FOCUS)) << "on the focus bar";
        EXPECT_TRUE(centred("Auto Search", 146, SUB_BOX));
        EXPECT_TRUE(text("CH 0", 20, 130, FRAME));
        EXPECT_TRUE(is(160 + 8, 150, FRAME)) << "no digits";

        SetCurIndex(1);
        fm_draw_search_menu();
        EXPECT_TRUE(centred("Manual adjust", 121, SUB_BOX));
        EXPECT_TRUE(centred("Auto Search", 146, SUB_FOCUS));

        SetCurIndex(0);
        adjust_digit = 2;
        fm_draw_manual_page(5);
        expect_frame(96800);
        EXPECT_TRUE(centred("Manual adjust", 80, FRAME, 13));
        EXPECT_TRUE(text("CH05", 20, 130, FRAME));
        EXPECT_TRUE(digits_shown({{160, '9'}, {200, '6'}, {240, '.'}, {260, '8'}}));
        EXPECT_TRUE(is(186 + 20, 110, DIGIT_FRAME)) << "the frame over the units";
        adjust_digit = 0;

        cur_freq = 108000;
        fm_draw_search_progress(3);
        sdlFlipScreen();
        expect_frame(108000);
        EXPECT_EQ(fm_pointer_x(108000), 437);
        EXPECT_TRUE(centred("Searching for Radio...", 80, FRAME));
        EXPECT_TRUE(text("CH03", 20, 130, FRAME));
        EXPECT_TRUE(digits_shown({{140, '1'}, {180, '0'}, {220, '8'}, {260, '.'}, {280, '0'}}));

        fm_draw_main_menu(0);
        fm_draw_hp_note();
        EXPECT_TRUE(is(145, 100, NOTE_BOX)) << "the note's picture at (140, 96)";
        EXPECT_TRUE(centred("Connect the headset!", 126, NOTE_BOX));

        fm_draw_no_tuner();
        EXPECT_TRUE(centred("No radio tuner found!", NO_TUNER_Y, WALL));
    });
}
