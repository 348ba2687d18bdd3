// The music player in-process: its real key loop on SDL's dummy drivers, keys
// pushed as SDL events, a fresh board per test, and a scripted engine on PATH
// that answers as the media player does and logs what it was told.
#include "ap_attr.h"
#include "display_power.h"
#include "engine_bridge.h"
#include "lyrics.h"
#include "player.h"
#include "player_screen.h"
#include "player_state.h"
#include "playlist.h"
#include "program.h"
#include "sealed_files.h"
#include "sound_screen.h"
#include "sdl_events.h"
#include "test_board.h"

#include <gtest/gtest.h>
#include <tesli/converts.h>

#include <chrono>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// SDL's timer thread starts before SDL_Init creates the timer lock and looks
// at the lock only after SDL_AddTimer has set a plain flag: ThreadSanitizer
// cannot see that order inside the uninstrumented library. Only races on an
// SDL lock itself (its creation, or the lock call reading it) are let pass.
extern "C" const char *__tsan_default_suppressions() { return "race:SDL_CreateMutex\nrace:SDL_mutexP\n"; }

namespace {

const char *const MUSIC_DIR = "/mnt/sd/music/";
const char *const BACKLIGHT = "/proc/jz/lcd_backlight";

// Answers the length and position from <root>/board/engine/{length,pos}
// (100 and 0 when absent), follows seeks, logs every command it reads to
// <root>/board/engine/commands. When <root>/board/engine/ends exists, it
// reaches the end of the file after its first answer (and after as many
// seconds as the file says); when <root>/board/engine/dies exists, it is
// killed right after that answer.
const char *const ENGINE_SCRIPT = R"sh(#!/bin/sh
fifo=${7#file=}
state=${fifo%/tmp/cmd}/board/engine
length=$(cat "$state/length" 2>/dev/null || echo 100)
pos=$(cat "$state/pos" 2>/dev/null || echo 0)
exec 3<"$fifo"
while IFS= read -r cmd <&3; do
  [ -z "$cmd" ] && continue
  echo "$cmd" >> "$state/commands"
  case "$cmd" in
    get_time_length)
      echo "ANS_LENGTH=$length.00"
      echo "ANS_TIME_POSITION=$pos.0"
      [ -e "$state/dies" ] && kill -KILL $$
      if [ -e "$state/ends" ]; then
        sleep "$(cat "$state/ends")" 2>/dev/null
        echo; echo; echo "Exiting... (End of file)"; exit 0
      fi ;;
    get_time_pos) echo "ANS_TIME_POSITION=$pos.0" ;;
    "seek "*) set -- $cmd; pos=$2 ;;
    quit) echo; echo "Exiting... (Quit)"; exit 0 ;;
  esac
done
)sh";

// The attributes file with its reserved field 0.
std::string attr_file(int vol, int effect, int eq, int playmode) { return ::attr_file({vol, effect, eq, playmode, 0}); }

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool wait_for(const std::function<bool()> &done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class Player : public testing::Test {
protected:
    TestBoard board;

    void SetUp() override
    {
        board.write("/board/bin/mplayer", ENGINE_SCRIPT);
        std::filesystem::permissions(board.path("/board/bin/mplayer"), std::filesystem::perms::owner_all);
        std::filesystem::create_directories(board.path("/board/engine"));
        std::filesystem::create_directories(board.path("/usr/etc/ap"));  // as the device image has it
        old_path_ = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (board.path("/board/bin") + ":" + old_path_).c_str(), 1);
        for (const char *name : {"a.wav", "b.wav", "c.wav"})
            board.write(std::string(MUSIC_DIR) + name, "");
    }

    void TearDown() override { without_stand_in(); }

    void without_stand_in() const { setenv("PATH", old_path_.c_str(), 1); }

    void engine(const char *setting, const std::string &value) const
    {
        board.write(std::string("/board/engine/") + setting, value);
    }

    // Start-up on a track, up to the key loop.
    void start(const std::string &track = "a.wav")
    {
        std::string path = MUSIC_DIR + track;
        char *argv[] = {const_cast<char *>("tunova"), const_cast<char *>(path.c_str()), nullptr};
        out_ += captured_stdout([&] { ASSERT_EQ(ap_start(2, argv), 0); });
        ASSERT_TRUE(wait_for([] { return time_length > 0; })) << "the engine never answered";
    }

    // The track has played up to `pos` (as the engine reports it and the
    // screen last showed it).
    void played_to(int pos)
    {
        ASSERT_TRUE(wait_for([pos] { return cur_time_pos == pos && get_show_time_pos() == pos; }));
        last_show_time_pos = pos;
    }

    // The key loop over the events pushed so far and a quit, then shut-down.
    void run_loop()
    {
        push_quit();
        out_ += captured_stdout([] {
            ap_main_loop();
            ap_deinit_all();
        });
    }

    // What the engines were told, without the position requests.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> told;
        for (const std::string &c : lines_of(board.read("/board/engine/commands")))
            if (c != "get_time_pos")
                told.push_back(c);
        return told;
    }

    // The tracks the engine was started on, in order (names only).
    std::vector<std::string> tracks_started() const
    {
        std::vector<std::string> tracks;
        for (const std::string &line : lines_of(board.read("/board/commands.log"))) {
            size_t at = line.find(" -slave ");
            if (line.rfind("mplayer", 0) != 0 || at == std::string::npos)
                continue;
            std::string track = line.substr(at + 8, line.find(" -vo ") - at - 8);
            tracks.push_back(track.substr(track.rfind('/') + 1));
        }
        return tracks;
    }

    std::string out_;

private:
    std::string old_path_;
};

using Commands = std::vector<std::string>;
using Tracks = std::vector<std::string>;

}  // namespace

// ---- The whole program ----

TEST_F(Player, RunsFromStartToTheLeaveKey)
{
    std::thread keys([] {
        // The engine's first answer comes after SDL is up.
        ASSERT_TRUE(wait_for([] { return time_length > 0; }));
        press(SDLK_LALT);
    });
    std::string path = std::string(MUSIC_DIR) + "b.wav";
    char *argv[] = {const_cast<char *>("tunova"), const_cast<char *>(path.c_str()), nullptr};
    int status = -1;
    std::string out = captured_stdout([&] { status = tunova_main(2, argv); });
    keys.join();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(tracks_started(), Tracks({"b.wav"}));
    EXPECT_EQ(commands(), Commands({"get_time_length", "quit"}));
    for (const char *said : {"welcome to tunova!", "lrc_name  = /mnt/sd/music/b.lrc", "lrc list is NULL!",
                             "after remove timer!", "go  out  tunova!"})
        EXPECT_NE(out.find(said), std::string::npos) << said << " in:\n" << out;
    EXPECT_LT(out.find("welcome to tunova!"), out.find("go  out  tunova!"));
    EXPECT_EQ(std::string(board.read("/proc/jz/lcd_flush").c_str()), "0");  // switched off again
    EXPECT_EQ(std::string(board.read("/sys/devices/system/cpu/cpu0/cpufreq/scaling_setspeed").c_str()),
              "432000");
    // The display's controller is opened at start and told the player is
    // done as the last thing before exit.
    EXPECT_EQ(out.find("can't open ipu device!"), std::string::npos) << out;
    EXPECT_EQ(board.read("/board/fb0.log"), "FBIO_IPU_CLOSE 0\n");
}

TEST_F(Player, LeavesWithStatusOneWithoutAPlayableFile)
{
    struct Case {
        const char *what;
        std::vector<const char *> args;
        const char *said;
    };
    board.write("/mnt/sd/empty/notes.txt", "");
    for (const Case &c : {Case{"no argument", {"tunova"}, "tunova: no music file given!"},
                          Case{"nothing playable", {"tunova", "/mnt/sd/empty/notes.txt"},
                               "tunova: nothing to play in /mnt/sd/empty/\n"},
                          Case{"no folder in the argument", {"tunova", "song.mp3"},
                               "tunova: nothing to play in song.mp3\n"}}) {
        SCOPED_TRACE(c.what);
        std::vector<char *> argv;
        for (const char *a : c.args)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        int status = -1;
        std::string out = captured_stdout([&] { status = tunova_main(int(c.args.size()), argv.data()); });
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_TRUE(tracks_started().empty());
        EXPECT_EQ(screen, nullptr);
    }
}

TEST_F(Player, PlaysARealTrackWithTheMediaPlayer)
{
    without_stand_in();
    board.silence_engine();
    std::string track = board.path(std::string(MUSIC_DIR) + "a.wav");
    if (system(("sox -n -r 8000 -c 1 '" + track + "' trim 0 20 2>/dev/null").c_str()) != 0 ||
        system("command -v mplayer >/dev/null") != 0)
        GTEST_SKIP() << "needs sox and mplayer";
    start();
    EXPECT_EQ(time_length, 20);
    EXPECT_EQ(getIsPlaying(), 1);
    press(SDLK_TAB);  // pause
    run_loop();
    EXPECT_EQ(tracks_started(), Tracks({"a.wav"}));
    EXPECT_EQ(out_.find("create pp file failed!"), std::string::npos);
}

// ---- Volume and equaliser ----

TEST_F(Player, VolumeKeysStayWithinTheStepsAndRewriteTheAttributes)
{
    struct Case {
        const char *what;
        std::string stored;  // attributes file, "" for none
        std::vector<SDLKey> keys;
        std::string file;  // afterwards
        int mixer_level;   // the codec level 0..100 set last
    } cases[] = {
        {"fresh device", "", {SDLK_UP}, attr_file(16, 0, 0, 1), 48},
        {"45 plays at 30 and stays stored", attr_file(45, 2, 3, 0), {}, attr_file(45, 2, 3, 0), 100},
        {"up at 30 keeps 30", attr_file(45, 2, 3, 0), {SDLK_UP}, attr_file(30, 2, 3, 0), 100},
        {"down at 0 keeps 0; the equaliser comes along", attr_file(0, 0, 0, 1), {SDLK_LCTRL, SDLK_DOWN},
         attr_file(0, 0, 1, 1), 0},
        {"down from a stored 45", attr_file(45, 0, 0, 1), {SDLK_DOWN, SDLK_DOWN}, attr_file(28, 0, 0, 1), 84},
        {"a stored step below 0 plays at 0", attr_file(INT_MIN, 0, 0, 1), {SDLK_DOWN},
         attr_file(0, 0, 0, 1), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board.remove(AP_ATTR_FILE);
        if (!c.stored.empty())
            board.write(AP_ATTR_FILE, c.stored);
        start();
        for (SDLKey k : c.keys)
            press(k);
        run_loop();
        EXPECT_EQ(board.read(AP_ATTR_FILE), c.file);
        int level = c.mixer_level;
        EXPECT_EQ(board.read("/board/mixer"), "volume=" + std::to_string(level | level << 8) + "\n");
    }
}

TEST_F(Player, AVolumeKeyThatChangesNothingLeavesTheFileAlone)
{
    board.write(AP_ATTR_FILE, attr_file(30, 0, 0, 1));
    struct stat before = {};
    ASSERT_EQ(stat(board.path(AP_ATTR_FILE).c_str(), &before), 0);
    start();
    press(SDLK_UP);  // 30 stays 30: the file would be written as it is
    run_loop();
    struct stat after = {};
    ASSERT_EQ(stat(board.path(AP_ATTR_FILE).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a save renames a new file over it
    EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file(30, 0, 0, 1));

    start();
    press(SDLK_DOWN);
    press(SDLK_UP);  // each key is saved after its frame
    press(SDLK_DOWN);
    run_loop();
    EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file(29, 0, 0, 1));
}

// SIGTERM from a shutdown and the window's close button both reach the loop
// as SDL's quit event: the player stops the engine and ends as at the leave
// key, with the volume saved.
TEST_F(Player, AQuitEventEndsThePlayerWithItsSaveAndNoEngineLeft)
{
    for (bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "close button");
        board.remove(AP_ATTR_FILE);
        board.remove("/board/engine/commands");
        start();
        press(SDLK_UP);
        if (by_signal) {
            raise(SIGTERM);  // SDL's handler queues the quit event
        } else {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        // Never read: the player has left.
        press(SDLK_UP);
        out_ += captured_stdout([] {
            ap_main_loop();
            ap_deinit_all();
        });
        EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file(16, 0, 0, 1));
        EXPECT_EQ(commands(), Commands({"get_time_length", "quit"}));
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // the engine is reaped
        EXPECT_EQ(errno, ECHILD);
        EXPECT_EQ(std::string(board.read("/proc/jz/lcd_flush").c_str()), "0");
        EXPECT_EQ(screen, nullptr);
    }
}

TEST_F(Player, EqualiserCyclesFromOneWhateverWasStored)
{
    for (int presses : {1, 7, 8, 9}) {
        SCOPED_TRACE(presses);
        board.write(AP_ATTR_FILE, attr_file(10, 0, 5, 1));
        start();
        for (int i = 0; i < presses; i++)
            press(SDLK_LCTRL);
        press(SDLK_UP);  // the equaliser reaches the file with a volume change
        run_loop();
        EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file(11, 0, presses % 8, 1));
    }
}

// ---- Track changes, seeking and the states ----

TEST_F(Player, ShortPressesChangeTrackButAWakingPressDoesNothingElse)
{
    struct Case {
        const char *what;
        bool dark;
        SDLKey key;
        Tracks tracks;
        bool volume_saved;
    } cases[] = {
        {"right on a lit screen", false, SDLK_RIGHT, {"b.wav", "c.wav"}, false},
        {"left on a lit screen", false, SDLK_LEFT, {"b.wav", "a.wav"}, false},
        {"up on a lit screen", false, SDLK_UP, {"b.wav"}, true},
        {"right on a dark screen", true, SDLK_RIGHT, {"b.wav"}, false},
        {"left on a dark screen", true, SDLK_LEFT, {"b.wav"}, false},
        {"up on a dark screen", true, SDLK_UP, {"b.wav"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board.remove("/board/commands.log");
        board.remove(AP_ATTR_FILE);
        start("b.wav");
        if (c.dark)
            ap_close_bklight();
        press(c.key);
        run_loop();
        EXPECT_EQ(tracks_started(), c.tracks);
        EXPECT_EQ(board.exists(AP_ATTR_FILE), c.volume_saved);
        EXPECT_EQ(std::stoi(board.read(BACKLIGHT)), 60);  // lit, at the launcher's level
    }
}

TEST_F(Player, HeldSeekKeysMoveTheShownPositionAndTellTheEngineOnRelease)
{
    struct Case {
        const char *what;
        int pos;  // of a 100-second track
        SDLKey key;
        int downs;
        Commands told;  // after the length request
        Tracks tracks;
    } cases[] = {
        {"forward from 70 stops at 80", 70, SDLK_RIGHT, 4, {"seek 80 2"}, {"a.wav"}},
        {"forward released at 96 starts the next track", 96, SDLK_RIGHT, 2, {}, {"a.wav", "b.wav"}},
        {"back from 50", 50, SDLK_LEFT, 3, {"seek 30 2"}, {"a.wav"}},
        {"back from 5 stops at 0", 5, SDLK_LEFT, 3, {"seek 0 2"}, {"a.wav"}},
        {"back in the last 3 seconds pauses, then resumes", 98, SDLK_LEFT, 2,
         {"pausing pause", "seek 88 2", "pausing pause"}, {"a.wav"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board.remove("/board/commands.log");
        board.remove("/board/engine/commands");
        engine("pos", std::to_string(c.pos));
        start();
        played_to(c.pos);
        hold(c.key, c.downs);
        run_loop();
        Commands told = c.told;
        told.insert(told.begin(), "get_time_length");
        if (c.tracks.size() > 1) {
            told.push_back("quit");
            told.push_back("get_time_length");  // of the next track
        }
        told.push_back("quit");
        EXPECT_EQ(commands(), told);
        EXPECT_EQ(tracks_started(), c.tracks);
    }
}

// The key loop clears a track change asked for before it runs; the end of a
// track is not such a request and is acted on whenever it came.
TEST_F(Player, ATrackThatEndsBeforeTheKeyLoopRunsIsFollowedByTheNext)
{
    board.write(AP_ATTR_FILE, attr_file(15, 0, 0, PLAYMODE_LOOP));
    engine("ends", "");
    start();
    ASSERT_TRUE(wait_for([] { return mp_track_ended == 1; }));
    run_loop();
    EXPECT_EQ(tracks_started(), Tracks({"a.wav", "b.wav"}));
}

TEST_F(Player, TabPausesAndResumesButDoesNothingOnceTheListHasEnded)
{
    engine("pos", "12");
    start();
    hold(SDLK_TAB, 1);
    hold(SDLK_TAB, 1);
    hold(SDLK_TAB, 1);
    run_loop();
    EXPECT_EQ(commands(), Commands({"get_time_length", "pausing pause", "pausing pause", "pausing pause", "quit"}));
    EXPECT_NE(out_.find("end onplay  isplaying = 1"), std::string::npos);

    // Single play: the track's end is the Ended state.
    board.write(AP_ATTR_FILE, attr_file(15, 0, 0, 4));
    board.remove("/board/engine/commands");
    engine("ends", "");
    out_.clear();
    start();
    ASSERT_TRUE(wait_for([] { return mp_track_ended == 1; }));  // the key loop ends the list
    press(SDLK_TAB);
    press(SDLK_LALT);
    run_loop();
    EXPECT_EQ(getIsStop(), 1);
    EXPECT_EQ(getIsPlaying(), 0);
    EXPECT_EQ(getIsPause(), 0);
    EXPECT_EQ(out_.find("end onplay"), std::string::npos);
    EXPECT_EQ(out_.find("after remove timer!"), std::string::npos);  // no stop from the Ended state
    EXPECT_EQ(tracks_started(), Tracks({"a.wav", "a.wav"}));
}

TEST_F(Player, AsksForThePositionWhilePlayingOnly)
{
    start();
    std::thread keys([this] {
        ASSERT_TRUE(wait_for([this] { return lines_of(board.read("/board/engine/commands")).size() > 1; }));
        press(SDLK_TAB);
        // Long enough for two more rounds of the timer.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * AP_POLL_INTERVAL_MS + 100));
        push_quit();
    });
    out_ += captured_stdout([] { ap_main_loop(); });
    keys.join();
    out_ += captured_stdout([] { ap_deinit_all(); });
    EXPECT_EQ(lines_of(board.read("/board/engine/commands")),
              Commands({"get_time_length", "get_time_pos", "pausing pause", "quit"}));
}

TEST_F(Player, LyricsFollowTheTrack)
{
    board.put_player_tables();
    board.write(std::string(MUSIC_DIR) + "a.lrc", "[00:01]one\n");
    struct Case {
        const char *track;
        SDLKey key;
        int flag_at_start, flag_after;
    } cases[] = {{"a.wav", SDLK_RIGHT, 0, 1}, {"b.wav", SDLK_LEFT, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.track);
        out_.clear();
        start(c.track);
        EXPECT_EQ(lrc_flag, c.flag_at_start);
        EXPECT_EQ(out_.find("lrc list is NULL!") == std::string::npos, c.flag_at_start == 0);
        press(c.key);
        run_loop();
        EXPECT_EQ(lrc_flag, c.flag_after);
    }
}

TEST_F(Player, NeverDimsWithADimDelayOfZero)
{
    std::string settings = "Theme = \"zova_en\"\nBright = 60\nDimmerDelay = 0\n";
    write_launcher_settings(board, settings);
    start();
    // Quit only after the loop has run well past its start: a deadline of
    // "start + 0" would have been due on its first pass.
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        push_quit();
    });
    out_ += captured_stdout([] { ap_main_loop(); });
    later.join();
    EXPECT_EQ(ap_get_dim_flag(), 0);
    EXPECT_EQ(board.read(BACKLIGHT), "60\n");  // never written
    out_ += captured_stdout([] { ap_deinit_all(); });
}

// ---- The screen ----

TEST(PlayerScreen, TextsOfTrackAndTime)
{
    struct Case {
        int index, total;
        const char *text;
    } tracks[] = {{2, 12, "03/12"}, {2, 120, "03/120"}, {0, 1, "01/01"}};
    for (const Case &c : tracks) {
        char buf[32];
        ap_track_text(buf, sizeof buf, c.index, c.total);
        EXPECT_STREQ(buf, c.text);
    }
    struct Time {
        int pos, len;
        const char *text;
    } times[] = {
        {125, 245, "00:02:05  /  00:04:05"},
        {0, 0, "00:00:00  /  00:00:00"},
        {3725, 7322, "01:02:05  /  02:02:02"},
    };
    for (const Time &t : times) {
        char buf[64];
        ap_time_text(buf, sizeof buf, t.pos, t.len);
        EXPECT_STREQ(buf, t.text);
    }
}

TEST(PlayerScreen, ProgressGeometry)
{
    struct Case {
        int pos, len, played, knob_x;
    } cases[] = {
        {125, 245, 214, 226},
        {0, 0, 0, 20},     // before the engine has answered
        {40, 0, 0, 20},
        {-1, 100, 0, 20},
        {0, 100, 0, 20},
        {100, 100, 420, 425},
        {7199, 7200, 419, 424},  // a long track
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << " of " << c.len);
        int played = -1, knob_x = -1;
        ap_progress_geometry(c.pos, c.len, &played, &knob_x);
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(knob_x, c.knob_x);
    }
}

TEST(PlayerScreen, JumpsOfMoreThanFiveSecondsAreNotShownUnlessSeeking)
{
    struct Case {
        int pos, len, last, seeking, shown;
    } cases[] = {
        {60, 245, 30, 0, 30},  // a late answer 30 s away
        {35, 245, 30, 0, 35},
        {36, 245, 30, 0, 30},
        {25, 245, 30, 0, 25},
        {24, 245, 30, 0, 30},
        {60, 245, 30, 1, 60},
        {120, 100, 98, 0, 100},  // limited to the length first
        {120, 100, 0, 1, 100},
        {-2147483000, 245, 1000000, 0, 1000000},  // the difference does not fit an int
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << " after " << c.last << " seeking " << c.seeking);
        EXPECT_EQ(ap_shown_position(c.pos, c.len, c.last, c.seeking), c.shown);
    }
}

TEST(PlayerScreen, LyricLinesSplitAtASpaceOrBetweenCharacters)
{
    struct Case {
        const char *text;
        size_t cut, second;
    } cases[] = {
        {"abcdef", 3, 3},
        {"abcdefg", 3, 3},
        {"\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b", 6, 6},              // 一二三四: the middle byte begins one
        {"\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94", 6, 6},  // 一二三四五: inside the third
        {"a\xe4\xb8\x80", 1, 1},
        {"", 0, 0},
        // Words stay whole: the last space at or before the middle.
        {"Out the door before the town", 12, 13},
        {"ab cd", 2, 3},            // the space is the middle
        {"abcdefg hi", 5, 5},       // the only space lies after the middle
        {" abcdefgh", 4, 4},        // a leading space does not make an empty first line
        {"\xe4\xb8\x80 \xe4\xba\x8c\xe4\xb8\x89", 3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        size_t second = 99;
        EXPECT_EQ(ap_lyric_split(c.text, &second), c.cut);
        EXPECT_EQ(second, c.second);
    }
}

namespace {

// A picture of one colour, as a BMP (the loader goes by content).
void put_picture(const TestBoard &board, const std::string &device_path, int w, int h, Uint32 rgb)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(s, nullptr, rgb);
    board.write(device_path, "");
    SDL_SaveBMP(s, board.path(device_path).c_str());
    SDL_FreeSurface(s);
}

Uint32 pixel(int x, int y)
{
    const Uint16 *row = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch);
    Uint8 r, g, b;
    SDL_GetRGB(row[x], screen->format, &r, &g, &b);
    return Uint32(r) << 16 | Uint32(g) << 8 | b;
}

// Rows of the screen in [y0, y1) holding any white pixel.
int white_rows(int y0, int y1)
{
    int rows = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++)
            if (pixel(x, y) == 0xFFFFFF) {
                rows++;
                break;
            }
    return rows;
}

const Uint32 RED = 0xFF0000, BLUE = 0x0000FF, GREEN = 0x00FF00;

class Screen : public testing::Test {
protected:
    TestBoard board;

    void SetUp() override
    {
        program_select(PROGRAM_TUNOVA);
        player_state_reset();
        board.put_font();
        board.put_player_tables();
        put_picture(board, "/usr/local/apps/tunova/res/pdp.png", 420, 8, BLUE);
        put_picture(board, "/usr/local/apps/tunova/res/pdu.png", 420, 8, RED);
        put_picture(board, "/usr/local/apps/tunova/res/circle.png", 4, 4, GREEN);
    }

    void open_screen()
    {
        captured_stdout([] {
            ASSERT_EQ(ap_video_init(), 0);
            ASSERT_EQ(ap_modules_init(), 0);
        });
    }

    void draw(int pos, int len)
    {
        time_length = len;
        set_show_time_pos(pos);
        last_show_time_pos = pos;
        settle_show_time_pos();
        draw_ap_cartoon(screen);
    }

    // The key loop's redraw: the time settled, then the page if it changed.
    static int redraw_changed()
    {
        settle_show_time_pos();
        return ap_redraw_changed(screen);
    }

    void TearDown() override
    {
        captured_stdout([] { ap_deinit_all(); });
    }
};

}  // namespace

TEST_F(Screen, ProgressBarAndKnob)
{
    open_screen();
    draw(125, 245);
    EXPECT_EQ(pixel(27, 245), RED);
    EXPECT_EQ(pixel(27 + 213, 242), RED);  // 214 columns played
    EXPECT_EQ(pixel(27 + 214, 249), BLUE);
    EXPECT_EQ(pixel(446, 245), BLUE);
    EXPECT_NE(pixel(447, 245), BLUE);
    EXPECT_EQ(pixel(226, 228), GREEN);
    EXPECT_NE(pixel(225, 228), GREEN);

    draw(0, 0);  // length not known yet
    EXPECT_EQ(pixel(27, 245), BLUE);
    EXPECT_EQ(pixel(20, 228), GREEN);
    EXPECT_NE(pixel(19, 228), GREEN);
}

TEST_F(Screen, AnAnswerFarFromTheLastRedrawIsNotShownUnlessSeeking)
{
    open_screen();
    for (int seeking : {0, 1}) {
        SCOPED_TRACE(seeking);
        set_seek_flag(seeking);
        time_length = 245;
        last_show_time_pos = 30;
        set_show_time_pos(60);  // a late answer
        settle_show_time_pos();
        draw_ap_cartoon(screen);
        int shown = seeking ? 60 : 30;
        EXPECT_EQ(get_show_time_pos(), shown);
        int knob_x = shown * 405 / 245 + 20;
        EXPECT_EQ(pixel(knob_x, 228), GREEN);
        EXPECT_NE(pixel(knob_x - 1, 228), GREEN);
    }
}

// The composed page is kept in the screen's format once: the frames are the
// very pixels a conversion of the 24-bit cache at every redraw gave.
TEST_F(Screen, TheScreenFormatCopyOfThePageGivesTheSamePixels)
{
    // Every colour value, so that each bit the 16-bit screen drops is there.
    SDL_Surface *page = SDL_CreateRGBSurface(SDL_SWSURFACE, 480, 272, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    for (int y = 0; y < 272; y++) {
        Uint8 *row = static_cast<Uint8 *>(page->pixels) + y * page->pitch;
        for (int x = 0; x < 480; x++) {
            row[3 * x] = Uint8(x);
            row[3 * x + 1] = Uint8(y + x / 256);
            row[3 * x + 2] = Uint8(x * 7 + y * 3);
        }
    }
    board.write("/usr/etc/system/music.bmp", "");
    SDL_SaveBMP(page, board.path("/usr/etc/system/music.bmp").c_str());
    SDL_FreeSurface(page);
    open_screen();
    draw(125, 245);
    ASSERT_NE(screen_cache_shown, nullptr);
    std::vector<Uint32> with_copy;
    for (int y = 0; y < 272; y++)
        for (int x = 0; x < 480; x++)
            with_copy.push_back(pixel(x, y));
    // The same frame from the 24-bit cache.
    SDL_Surface *copy = screen_cache_shown;
    screen_cache_shown = nullptr;
    last_show_time_pos = 125;
    draw(125, 245);
    screen_cache_shown = copy;
    size_t differing = 0;
    for (int y = 0; y < 272; y++)
        for (int x = 0; x < 480; x++)
            differing += pixel(x, y) != with_copy[size_t(y) * 480 + size_t(x)];
    EXPECT_EQ(differing, 0u);
}

// What lyrics need is loaded before the first frame; the reverse tables,
// which the player never uses, are not read at all.
TEST_F(Screen, OnlyTheDecodingTablesAreLoaded)
{
    open_screen();
    EXPECT_EQ(Gb18030ToUnicode(0xB0A1), 0x554A);  // 啊
    EXPECT_EQ(Big5ToUnicode(0xA440), 0x4E00);     // 一
    std::string said = captured_stdout([] {
        EXPECT_EQ(UnicodeToGb18030(0x554A), 0);
        EXPECT_EQ(UnicodeToBig5(0x4E00), 0);
    });
    EXPECT_NE(said.find("NULL == unicode_big5_tbl"), std::string::npos) << said;
}

TEST_F(Screen, WallpaperStandsInForAMissingMusicBackground)
{
    const Uint32 WALLPAPER = 0xFF00FF, MUSIC = 0x00FFFF;
    put_picture(board, "/usr/local/dmenu/wallpapers/wallp.png", 480, 272, WALLPAPER);
    open_screen();
    draw(0, 0);
    EXPECT_EQ(pixel(240, 150), WALLPAPER);
    captured_stdout([] { ap_deinit_all(); });

    put_picture(board, "/usr/etc/system/music.bmp", 480, 272, MUSIC);
    open_screen();
    draw(0, 0);
    EXPECT_EQ(pixel(240, 150), MUSIC);
}

TEST_F(Screen, ALongLyricLineTakesTwoRows)
{
    // One short line, then one far wider than 200 pixels.
    board.write("/mnt/sd/song.lrc", "[00:01]short\n[00:02]"
                                    "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad"
                                    "\xe4\xb8\x83\xe5\x85\xab\xe4\xb9\x9d\xe5\x8d\x81\xe4\xb8\x80\xe4\xba\x8c"
                                    "\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\xe4\xb8\x83\xe5\x85\xab\n");
    open_screen();
    captured_stdout([] { lrcParse("/mnt/sd/song.lrc"); });
    ASSERT_NE(get_lrc_list(), nullptr);
    lrc_flag = 0;

    draw(1, 100);  // the short line is current, in white
    EXPECT_GT(white_rows(70, 88), 5);
    EXPECT_EQ(white_rows(90, 110), 0);

    draw(2, 100);  // the long one, in two halves
    EXPECT_GT(white_rows(70, 88), 5);
    EXPECT_GT(white_rows(90, 110), 5);

    lrc_flag = 1;  // lyrics off
    draw(2, 100);
    EXPECT_EQ(white_rows(70, 110), 0);
}

TEST_F(Screen, APageThatWouldLookTheSameIsNotDrawnAgain)
{
    for (const char *icon : {"play", "pause", "stop"})
        put_picture(board, std::string("/usr/local/apps/tunova/res/") + icon + ".png", 20, 20, GREEN);
    open_screen();
    draw(10, 100);
    struct Step {
        const char *what;
        std::function<void()> change;
        int drawn, shown;
    } steps[] = {
        {"nothing changed", [] {}, 0, 10},
        {"volume", [] { ap_set_cur_vol(ap_get_cur_vol() + 1); }, 1, 10},
        {"one second on", [] { set_show_time_pos(11); }, 1, 11},
        // A late answer is not shown, and is settled as a redraw settles it.
        {"a jump of 30 s", [] { set_show_time_pos(41); }, 0, 11},
        {"paused", [] { isPlaying = 0; }, 1, 11},
        {"ended", [] { isStop = 1; }, 1, 11},
    };
    set_seek_flag(0);
    isPlaying = 1;
    ASSERT_EQ(redraw_changed(), 1);  // the play icon
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(redraw_changed(), s.drawn);
        EXPECT_EQ(get_show_time_pos(), s.shown);
    }
}

TEST_F(Screen, ALyricTooWideForTwoRowsIsCutWithAnEllipsis)
{
    open_screen();
    ASSERT_NE(main_font, nullptr);
    auto width = [](const std::string &utf8) {
        int w = 0, h = 0;
        TTF_SizeUTF8(main_font, utf8.c_str(), &w, &h);
        return w;
    };
    std::string words, han;
    for (int i = 0; i < 40; i++)
        words += "befor ";
    for (int i = 0; i < 60; i++)
        han += "\xe4\xb8\x80\xe4\xba\x8c";  // 一二
    const std::string ellipsis = "\xe2\x80\xa6";
    for (const std::string &text : {std::string("short"), words, han}) {
        SCOPED_TRACE(text);
        size_t fits = ap_lyric_fit(text.c_str(), main_font, AP_LYRIC_ROW_W);
        if (width(text) <= AP_LYRIC_ROW_W) {
            EXPECT_EQ(fits, text.size());
            continue;
        }
        ASSERT_LT(fits, text.size());
        EXPECT_NE(static_cast<unsigned char>(text[fits]) & 0xC0, 0x80u);  // at a character boundary
        EXPECT_LE(width(text.substr(0, fits) + ellipsis), AP_LYRIC_ROW_W);
        size_t longer = fits + 1;
        while ((static_cast<unsigned char>(text[longer]) & 0xC0) == 0x80)
            longer++;
        EXPECT_GT(width(text.substr(0, longer) + ellipsis), AP_LYRIC_ROW_W);  // the longest that fits
    }
}

// ---- The player as the user feels it ----

namespace {

const Uint32 STOP_GREEN = 0x00FF00, PAUSE_BLUE = 0x0000FF, PLAY_RED = 0xFF0000;

// A player whose screen can be read: the font and play-state icons of one
// colour each.
class FeltPlayer : public Player {
protected:
    void SetUp() override
    {
        Player::SetUp();
        board.put_font();
        put_picture(board, "/usr/local/apps/tunova/res/stop.png", 20, 20, STOP_GREEN);
        put_picture(board, "/usr/local/apps/tunova/res/pause.png", 20, 20, PAUSE_BLUE);
        put_picture(board, "/usr/local/apps/tunova/res/play.png", 20, 20, PLAY_RED);
    }

    // The key loop until `keys` (on a thread of its own) pushes its quit.
    void run_loop_with(const std::function<void()> &keys)
    {
        std::thread pressing(keys);
        out_ += captured_stdout([] { ap_main_loop(); });
        pressing.join();
    }

    void leave() { out_ += captured_stdout([] { ap_deinit_all(); }); }
};

// True when a child of this process has ended and waits to be reaped.
bool zombie_child()
{
    siginfo_t info = {};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

}  // namespace

TEST_F(FeltPlayer, KeysAreShownAtOnceNotAtTheNextRedraw)
{
    struct Case {
        const char *what;
        std::vector<SDLKey> keys;
        int volume, index;
        Uint32 state_icon;
    } cases[] = {
        {"volume", {SDLK_UP, SDLK_UP, SDLK_UP}, 18, 0, PLAY_RED},
        // The frame drawn before the engine started showed the pause icon.
        {"pause and play", {SDLK_TAB, SDLK_TAB}, 15, 0, PLAY_RED},
        {"track", {SDLK_RIGHT}, 15, 1, PLAY_RED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board.remove(AP_ATTR_FILE);
        start();
        // The keys and the quit are all queued: the loop's first redraw is
        // all the 500 ms schedule would show before it leaves.
        for (SDLKey k : c.keys)
            press(k);
        push_quit();
        out_ += captured_stdout([] { ap_main_loop(); });
        EXPECT_EQ(ap_get_cur_vol(), c.volume);
        EXPECT_EQ(get_cur_index(), c.index);
        EXPECT_EQ(pixel(7, 236), c.state_icon);
        // Track number, volume and file name as the loop showed them last are
        // what a redraw shows now (the quit has stopped the engine, which
        // changes the rest).
        Uint8 *rows = static_cast<Uint8 *>(screen->pixels) + 25 * screen->pitch;
        std::vector<Uint8> shown(rows, rows + 45 * screen->pitch);
        draw_ap_cartoon(screen);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), rows));
        leave();
    }
}

TEST_F(FeltPlayer, QueuedTrackKeysStartOneEngineOnTheTrackTheyLeadTo)
{
    struct Case {
        const char *what;
        int playmode;
        std::vector<SDLKey> keys;
        Tracks tracks;
    } cases[] = {
        {"ten times next in Loop", PLAYMODE_LOOP, std::vector<SDLKey>(10, SDLK_RIGHT), {"a.wav", "b.wav"}},
        {"ten times next in Order", PLAYMODE_ORDER, std::vector<SDLKey>(10, SDLK_RIGHT), {"a.wav", "b.wav"}},
        {"next and previous", PLAYMODE_SINGLE_REPEAT, {SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_RIGHT},
         {"a.wav", "c.wav"}},
        // Another key ends the run of track keys: it acts on the track they
        // led to.
        {"next, next, pause, next", PLAYMODE_LOOP, {SDLK_RIGHT, SDLK_RIGHT, SDLK_TAB, SDLK_RIGHT},
         {"a.wav", "c.wav", "a.wav"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board.remove("/board/commands.log");
        board.remove("/board/engine/commands");
        board.write(AP_ATTR_FILE, attr_file(15, 0, 0, c.playmode));
        start();
        for (SDLKey k : c.keys)
            press(k);
        run_loop();
        EXPECT_EQ(tracks_started(), c.tracks);
    }
    // The pause reached the engine of the third track.
    EXPECT_EQ(commands(), Commands({"get_time_length", "quit", "get_time_length", "pausing pause", "quit",
                                    "get_time_length", "quit"}));
}

TEST_F(FeltPlayer, AnEngineThatDiesMidTrackIsReapedAtOnceAndTheListShownEnded)
{
    struct Case {
        const char *what;
        SDLKey key;  // pressed once the Ended state shows; 0: none
        Tracks tracks;
        Uint32 state_icon;
    } cases[] = {
        {"left alone", SDLKey(0), {"a.wav"}, STOP_GREEN},
        {"next plays on", SDLK_RIGHT, {"a.wav", "b.wav"}, PLAY_RED},
        {"previous plays on", SDLK_LEFT, {"a.wav", "c.wav"}, PLAY_RED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board.remove("/board/commands.log");
        engine("dies", "");
        start();
        bool ended = false;
        run_loop_with([&] {
            // Within a second of the loop's start (the engine died before):
            // reaped, and the list shown as ended.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (!(getIsStop() == 1 && !zombie_child()) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ended = getIsStop() == 1 && !zombie_child();
            board.remove("/board/engine/dies");
            if (c.key) {
                press(c.key);
                wait_for([&] { return tracks_started().size() == c.tracks.size() && time_length > 0; });
            }
            push_quit();
        });
        EXPECT_TRUE(ended);
        EXPECT_EQ(tracks_started(), c.tracks);
        EXPECT_EQ(pixel(7, 236), c.state_icon);
        leave();
    }
}

// ThreadSanitizer watches this one: the volume keys save the attributes on
// the main thread while the engine's reader asks for the play mode at the
// end of every track.
TEST_F(Player, VolumeKeysWhileTracksEndInLoopMode)
{
    board.write(AP_ATTR_FILE, attr_file(15, 0, 0, PLAYMODE_LOOP));
    // Each track ends a while after it started, after the loop has begun
    // (which forgets a change asked for before).
    engine("ends", "0.2");
    start();
    std::thread keys([] {
        for (int i = 0; i < 40; ++i) {
            press(i % 2 ? SDLK_DOWN : SDLK_UP);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        push_quit();
    });
    out_ += captured_stdout([] {
        ap_main_loop();
        ap_deinit_all();
    });
    keys.join();
    EXPECT_GE(tracks_started().size(), 3u);  // tracks did end meanwhile
    EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file(15, 0, 0, PLAYMODE_LOOP));
}
