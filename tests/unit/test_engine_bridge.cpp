// The engine bridge against the real mplayer on generated tracks, and against
// scripted stand-in engines that misbehave.
#include "ap_attr.h"
#include "engine_bridge.h"
#include "player_state.h"
#include "playlist.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A hang fails the test instead of stalling the run.
constexpr unsigned WATCHDOG_SECONDS = 60;

bool eventually(const std::function<bool()> &condition, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 5) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An answering engine told "finish" prints the notice that ends the output:
// the track has ended, the next one is current, and the close clears the
// exit flag.
void expect_finish_ends_the_track()
{
    mpSendCmd("finish\n");
    EXPECT_TRUE(eventually([] { return mp_track_ended == 1; }));
    EXPECT_EQ(mp_exit_flag, 1);
    mpClose();
    EXPECT_EQ(mp_track_ended, 0);
    EXPECT_EQ(mp_exit_flag, 0);
}

// Common head of the stand-in engines: $fifo is the command FIFO, every
// command line read is appended to $log, and `answer` (the script's own part)
// handles one command.
const char *const STAND_IN_HEAD =
    "#!/bin/sh\n"
    "fifo=\"${7#file=}\"\n"
    "log=\"$(dirname \"$0\")/commands\"\n";

const char *const ANSWERING_ENGINE =
    "exec 3<\"$fifo\"\n"
    "while :; do\n"
    "  IFS= read -r cmd <&3 || { sleep 0.01; continue; }\n"
    "  echo \"$cmd\" >> \"$log\"\n"
    "  case \"$cmd\" in\n"
    "    get_time_length) echo 'ANS_LENGTH=245.62';;\n"
    "    get_time_pos) echo 'ans_time_position=61.9';;\n"
    "    emit) cat \"$(dirname \"$0\")/output\";;\n"
    "    finish) echo; echo; echo 'Exiting... (End of file)'; exit 0;;\n"
    "    die) exit 1;;\n"
    // No empty line first: the notice follows the quit at once.
    "    quit) echo 'Exiting... (Quit)'; exit 0;;\n"
    "  esac\n"
    "done\n";

class EngineBridge : public testing::Test {
protected:
    void SetUp() override
    {
        alarm(WATCHDOG_SECONDS);
        board_.silence_engine();
        saved_path_ = getenv("PATH") ? getenv("PATH") : "";
        ASSERT_EQ(ap_init_attr(), 0);
        set_ap_playmode(PLAYMODE_LOOP);
    }

    void TearDown() override
    {
        if (mp_out_pipe || mp_cmd_fifo)
            mpClose();
        setenv("PATH", saved_path_.c_str(), 1);
        ap_deinit_filelist();
        ap_deinit_attr();
        player_state_reset();
        // No engine is left behind, running or as a zombie.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        alarm(0);
    }

    // A playlist of the given tracks in `device_dir`, made with sox, starting
    // at the first; `seconds` long each.
    void make_playlist(const std::string &device_dir, std::initializer_list<const char *> names, int seconds = 3)
    {
        fs::create_directories(board_.path(device_dir));
        for (const char *name : names) {
            // Made under a plain name: the track's own may hold any character.
            std::string plain = board_.path("/track.wav");
            std::string make = "sox -n -r 44100 -c 2 '" + plain + "' synth " + std::to_string(seconds) +
                               " sine 440";
            ASSERT_EQ(std::system(make.c_str()), 0) << make;
            fs::rename(plain, board_.path(device_dir) + name);
        }
        start_file_ = device_dir + *names.begin();
        char *argv[] = {&start_file_[0], nullptr};
        ap_filelist_init(1, argv);
        ASSERT_EQ(get_total_num(), static_cast<int>(names.size()));
    }

    // `body` becomes the program "mplayer", first on PATH.
    void stand_in_engine(const std::string &body)
    {
        board_.write("/engine/mplayer", std::string(STAND_IN_HEAD) + body);
        chmod(board_.path("/engine/mplayer").c_str(), 0755);
        setenv("PATH", (board_.path("/engine") + ":" + saved_path_).c_str(), 1);
    }

    std::string commands_received() const { return board_.read("/engine/commands"); }

    // mpOpen on the current track as the player starts it, with what it
    // printed.
    int open_engine(std::string *printed = nullptr)
    {
        int result = 0;
        std::string out = captured_stdout([&] { result = mpOpen(get_tmp_name()); });
        if (printed)
            *printed = out;
        return result;
    }

    TestBoard board_;
    std::string saved_path_;
    std::string start_file_;
};

TEST(EngineOutput, PrefixesMatchAtTheLineStartIgnoringCase)
{
    struct Case {
        const char *prefix, *line;
        int expected;
    } cases[] = {
        {"ANS_LENGTH", "ANS_LENGTH=3.00\n", 1},
        {"ANS_LENGTH", "ans_length=3.00\n", 1},
        {"ANS_LENGTH", "ANS_LENGTH", 1},
        {"ANS_LENGTH", "ANS_LENGT", 0},
        {"ANS_LENGTH", " ANS_LENGTH=3", 0},
        {"Exiting...", "EXITING... (Quit)\n", 1},
        {"Exiting...", "Exiting.", 0},
        {"Exiting...", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(output_has_prefix(c.prefix, c.line), c.expected) << c.prefix << " / " << c.line;
}

TEST(EngineOutput, AnswersAreReadAtTheirFixedPlacesAndTruncated)
{
    struct Case {
        const char *line;
        int position, length;
    } cases[] = {
        {"ANS_TIME_POSITION=61.9\n", 61, -1},
        {"ans_time_position=0.99\n", 0, -1},
        {"ANS_TIME_POSITION:12.5\n", 12, -1},  // the character before the value is not examined
        {"ANS_TIME_POSITION=-0.5\n", 0, -1},   // toward zero
        {"ANS_TIME_POSITION=abc\n", 0, -1},
        {"ANS_TIME_POSITION=1e30\n", 0, -1},   // too large for the seconds: unparsable
        {"ANS_TIME_POSITION=nan\n", 0, -1},
        // Limited to what a track can be.
        {"ANS_TIME_POSITION=-2147483000\n", 0, -1},
        {"ANS_TIME_POSITION=-7\n", 0, -1},
        {"ANS_LENGTH=2147483000\n", -1, MP_MAX_SECONDS},
        {"ANS_LENGTH=359999.9\n", -1, MP_MAX_SECONDS},
        {"ANS_TIME_POSITION", 0, -1},
        {"ANS_LENGTH=245.62\n", -1, 245},
        {"Ans_Length=10.00\n", -1, 10},
        {"ANS_LENGTH=\n", -1, 0},
        {"ANS_LENGTH", -1, 0},                 // nothing beyond the line is read
        {"ANS_LENGTHS=7\n", -1, 0},            // the value is taken at its fixed place
        {"\x1b[A\r\x1b[KPosition: 50 %\n", -1, -1},
        {"Position ANS_LENGTH=9\n", -1, -1},
    };
    for (const Case &c : cases) {
        cur_time_pos = time_length = -1;
        set_show_time_pos(-1);
        catchOutput(c.line);
        EXPECT_EQ(cur_time_pos, c.position) << c.line;
        EXPECT_EQ(get_show_time_pos(), c.position) << c.line;
        EXPECT_EQ(time_length, c.length) << c.line;
    }
    player_state_reset();
}

TEST(EngineOutput, HeldSeekKeepsTheShownPosition)
{
    set_show_time_pos(80);
    set_seek_flag(1);
    catchOutput("ANS_TIME_POSITION=61.9\n");
    EXPECT_EQ(cur_time_pos, 61);
    EXPECT_EQ(get_show_time_pos(), 80);
    // An answer that came while the key was held stays unshown after it.
    set_seek_flag(0);
    EXPECT_EQ(get_show_time_pos(), 80);
    catchOutput("ANS_TIME_POSITION=62.0\n");
    EXPECT_EQ(get_show_time_pos(), 62);
    player_state_reset();
}

TEST_F(EngineBridge, RealEngineAnswersSeeksPausesAndEndsTheTrack)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"});
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    EXPECT_EQ(board_.read("/board/commands.log"),
              "mplayer -slave " + board_.path("/mnt/sd/music/a.wav") + " -vo null -quiet -input file=" +
                  board_.path("/tmp/cmd") + "\n");

    EXPECT_EQ(mpSendCmd("get_time_length\n"), 16);
    EXPECT_TRUE(eventually([] { return time_length == 3; })) << time_length;
    mpSendCmd("seek 2 2\n");
    EXPECT_TRUE(eventually([] {
        mpSendCmd("\nget_time_pos\n");
        pause_ms(20);
        return cur_time_pos == 2 && get_show_time_pos() == 2;
    })) << cur_time_pos;

    // Paused about a second before the end, the track does not end.
    mpSendCmd("\npausing pause\n");
    pause_ms(1500);
    EXPECT_EQ(mp_exit_flag, 0);
    EXPECT_EQ(mp_track_ended, 0);

    // Resumed, it plays to its end, and the player is told. The reader
    // sets the exit flag before it reports the end (the player acts on the
    // end and must find the flag set): the end is what to wait for.
    mpSendCmd("\npausing pause\n");
    EXPECT_TRUE(eventually([] { return mp_track_ended == 1; }));
    EXPECT_EQ(mp_exit_flag, 1);
    EXPECT_EQ(get_cur_index(), 0);  // the player, not the bridge, chooses what comes next

    EXPECT_EQ(mpClose(), -1);
    EXPECT_EQ(mp_exit_flag, 0);
    EXPECT_EQ(mp_cmd_fifo, nullptr);
    EXPECT_EQ(mp_out_pipe, nullptr);
}

TEST_F(EngineBridge, RealEngineQuitsWithoutChangingTrackAndPlaysAgainOnAFreshFifo)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"}, 10);
    isPlaying = 1;
    for (int connection = 0; connection < 2; ++connection) {
        ASSERT_EQ(open_engine(), 1) << connection;
        struct stat st;
        ASSERT_EQ(lstat(board_.path("/tmp/cmd").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << connection;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << connection;

        mpSendCmd("get_time_length\n");
        EXPECT_TRUE(eventually([] { return time_length == 10; })) << connection;
        // The engine's "Exiting... (Quit)" is the answer to our own quit.
        EXPECT_EQ(mpClose(), -1);
        EXPECT_EQ(mp_exit_flag, 0);
        EXPECT_EQ(mp_track_ended, 0);
        // Whatever lies at the path is replaced by a fresh FIFO next time.
        board_.remove("/tmp/cmd");
        board_.write("/tmp/cmd", "stale\n");
    }
}

TEST_F(EngineBridge, RealEnginePlaysATrackWhosePathAShellWouldSplit)
{
    const std::string dir = "/mnt/sd/it's a \"test\" $(touch x); ü/";
    make_playlist(dir, {"песня & `b` 'c' *.wav"});
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    mpSendCmd("get_time_length\n");
    EXPECT_TRUE(eventually([] { return time_length == 3; }));
    mpClose();
    EXPECT_FALSE(fs::exists("x"));
    EXPECT_FALSE(board_.exists("/mnt/sd/x"));
}

TEST_F(EngineBridge, CommandsArriveWholeAndQuitOnlyWhenTheEngineStays)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"}, 1);
    // Someone else's link at the FIFO's path is replaced, not written through.
    board_.write("/victim", "keep\n");
    fs::create_directories(board_.path("/tmp"));
    fs::create_symlink(board_.path("/victim"), board_.path("/tmp/cmd"));
    stand_in_engine(ANSWERING_ENGINE);
    isPlaying = 1;

    ASSERT_EQ(open_engine(), 1);
    EXPECT_EQ(mpSendCmd("get_time_length\n"), 16);
    EXPECT_EQ(mpSendCmd("\nget_time_pos\n"), 14);
    EXPECT_TRUE(eventually([] { return time_length == 245 && cur_time_pos == 61 && get_show_time_pos() == 61; }));
    mpClose();
    EXPECT_EQ(commands_received(), "get_time_length\n\nget_time_pos\nquit\n");
    EXPECT_EQ(mp_track_ended, 0);  // the notice answering our quit is not the track's end
    EXPECT_EQ(board_.read("/victim"), "keep\n");

    board_.remove("/engine/commands");
    ASSERT_EQ(open_engine(), 1);
    expect_finish_ends_the_track();
    EXPECT_EQ(commands_received(), "finish\n");  // no quit after the exit notice
}

TEST_F(EngineBridge, TheNextEngineStartsWithoutTheAnswersOfTheLast)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"}, 1);
    stand_in_engine(ANSWERING_ENGINE);
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    mpSendCmd("get_time_length\n");
    mpSendCmd("\nget_time_pos\n");
    ASSERT_TRUE(eventually([] { return time_length == 245 && cur_time_pos == 61; }));
    mpClose();
    // A held back seek on the next track compares its position with its
    // length: neither may be the last track's.
    EXPECT_EQ(cur_time_pos, 0);
    EXPECT_EQ(time_length, 0);
}

TEST_F(EngineBridge, NothingIsReadWhilePaused)
{
    make_playlist("/mnt/sd/music/", {"a.wav"}, 1);
    stand_in_engine(ANSWERING_ENGINE);
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    isPlaying = 0;
    isPause = 1;
    pause_ms(30);  // a reader already waiting for output has looked at the flag again
    mpSendCmd("get_time_length\n");
    EXPECT_TRUE(eventually([&] { return commands_received() == "get_time_length\n"; }));
    pause_ms(100);
    EXPECT_EQ(time_length, 0);
    isPause = 0;
    isPlaying = 1;
    mp_reader_wake();  // as the player does when it resumes
    EXPECT_TRUE(eventually([] { return time_length == 245; }));
    mpClose();
}

TEST_F(EngineBridge, GarbageAndOverlongLinesLeaveTheReaderInStep)
{
    make_playlist("/mnt/sd/music/", {"a.wav"}, 1);
    std::string output;
    for (int b = 0; b < 256; ++b)
        output += static_cast<char>(b);
    output += "\n";
    // Continuations of an over-long line are not line starts, wherever the
    // pieces break.
    output += std::string(MP_LINE_SIZE - 1, 'x') + "ANS_LENGTH=99\n";
    output += std::string(3 * (MP_LINE_SIZE - 1), 'y') + "Exiting... (End of file)\n";
    output += "\x1b[A\r\x1b[KPosition: 50 %\n\n\n";
    board_.write("/engine/output", output);
    stand_in_engine(ANSWERING_ENGINE);
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    mpSendCmd("emit\n");
    // The answer after it is still taken at its line's start.
    mpSendCmd("\nget_time_pos\n");
    EXPECT_TRUE(eventually([] { return cur_time_pos == 61; }));
    EXPECT_EQ(time_length, 0);
    EXPECT_EQ(mp_exit_flag, 0);
    EXPECT_EQ(mp_track_ended, 0);
    mpClose();
}

TEST_F(EngineBridge, LinesTheEngineMerelyPrintsAreNeitherAnswersNorTheEndOfTheTrack)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"}, 1);
    // What a track's tags could make the engine print: answers nobody asked
    // for (the length was answered already, the position never asked) and an
    // exit notice with more output after it.
    board_.write("/engine/output",
                 "ANS_LENGTH=999.00\nANS_TIME_POSITION=555.0\n\n\nExiting... (End of file)\n"
                 "Load subtitles in ./\n");
    stand_in_engine(ANSWERING_ENGINE);
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    mpSendCmd("get_time_length\n");
    ASSERT_TRUE(eventually([] { return time_length == 245; }));
    mpSendCmd("emit\n");
    EXPECT_TRUE(eventually([&] { return commands_received() == "get_time_length\nemit\n"; }));
    pause_ms(100);  // what it printed has been read
    EXPECT_EQ(time_length, 245);
    EXPECT_EQ(cur_time_pos, 0);
    EXPECT_EQ(get_show_time_pos(), 0);
    EXPECT_EQ(mp_track_ended, 0);
    EXPECT_EQ(mp_exit_flag, 0);
    EXPECT_EQ(mp_thread_id, 1);
    // Asked for, the position is taken again.
    mpSendCmd("\nget_time_pos\n");
    EXPECT_TRUE(eventually([] { return cur_time_pos == 61; }));
    // The notice that ends the output does end the track.
    expect_finish_ends_the_track();
}

// As the real engine goes: it takes the request from the FIFO while it opens
// the track, prints the track's tags (here forged answers) and only then
// plays and answers. A reader that reads the tags late, once the request is
// taken, keeps the engine's own answer in the end.
TEST_F(EngineBridge, ATagReadAfterTheEngineTookTheRequestGivesWayToTheEnginesOwnAnswer)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"}, 1);
    stand_in_engine("exec 3<\"$fifo\"\n"
                    "until IFS= read -r cmd <&3; do sleep 0.01; done\n"
                    "echo \"$cmd\" >> \"$log\"\n"
                    "printf 'Clip info:\\n Title: Song\\nANS_LENGTH=999.00\\n'\n"
                    "sleep 0.3\n"
                    "echo 'Starting playback...'\n"
                    "echo 'ANS_LENGTH=245.62'\n"
                    "while :; do sleep 1; done\n");
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    mpSendCmd("get_time_length\n");
    EXPECT_TRUE(eventually([&] { return commands_received() == "get_time_length\n"; }));
    EXPECT_TRUE(eventually([] { return time_length == 245; })) << "length " << time_length;
    mpClose();
}

TEST_F(EngineBridge, AnExitNoticeEndsTheTrackWhenTheEngineEndsThoughItsOutputStaysOpen)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"}, 1);
    // Something the engine started keeps its output open after it ended.
    stand_in_engine("exec 3<\"$fifo\"\nsleep 30 &\nsleep 0.2\necho; echo 'Exiting... (End of file)'\nexit 0\n");
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    EXPECT_TRUE(eventually([] { return mp_track_ended == 1; }));
    EXPECT_EQ(mp_exit_flag, 1);
    mpClose();
}

// A real track whose title holds the engine's own lines; the engine prints
// the title as it stands, line ends included.
TEST_F(EngineBridge, ATrackTitleHoldingEngineLinesChangesNeitherTheTrackNorItsTimesInAnyPlayMode)
{
    const std::string dir = "/mnt/sd/music/";
    fs::create_directories(board_.path(dir));
    const char *const tag = "TITLE=Song\nExiting... (End of file)\nANS_LENGTH=999.00\nANS_TIME_POSITION=555.0";
    for (const char *name : {"a.flac", "b.flac"}) {
        std::string plain = board_.path("/track.flac");
        std::string make = "sox -n -r 44100 -c 2 --comment '" + std::string(tag) + "' '" + plain +
                           "' synth 2 sine 440";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        fs::rename(plain, board_.path(dir) + name);
    }
    start_file_ = dir + "a.flac";
    char *argv[] = {&start_file_[0], nullptr};
    ap_filelist_init(1, argv);
    ASSERT_EQ(get_total_num(), 2);

    // Plays the current track to its end as the player does: the length
    // once, the position while it plays. True when the end came after the
    // track had played its first second, with its true length.
    auto plays_to_its_end = [&](int mode) {
        isPlaying = 1;
        if (open_engine() != 1)
            return false;
        mpSendCmd("get_time_length\n");
        int furthest = 0;
        bool ended = eventually(
            [&] {
                mpSendCmd("\nget_time_pos\n");
                pause_ms(50);
                if (time_length == 2)  // once the engine's own answer is in
                    furthest = std::max(furthest, int(cur_time_pos));
                return mp_track_ended == 1;
            },
            10000);
        // The player's choice of what comes next, as its key loop makes it.
        if (mp_track_ended.exchange(0))
            repeat_mod(1, 0);
        const int length = time_length, last = cur_time_pos;
        EXPECT_TRUE(ended) << "mode " << mode;
        EXPECT_EQ(length, 2) << "mode " << mode;
        EXPECT_GE(furthest, 1) << "mode " << mode;
        EXPECT_LE(last, 2) << "mode " << mode;  // the answer to the last request
        mpClose();
        return ended && length == 2 && furthest >= 1 && last <= 2;
    };

    struct Case {
        int mode;
        int next_index;  // -1: any
        bool stops;
    } cases[] = {
        {PLAYMODE_LOOP, 1, false},   {PLAYMODE_ORDER, 1, false},         {PLAYMODE_SHUFFLE, -1, false},
        {PLAYMODE_SINGLE_REPEAT, 0, false}, {PLAYMODE_SINGLE, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        set_ap_playmode(c.mode);
        player_state_reset();
        ap_filelist_init(1, argv);
        EXPECT_TRUE(plays_to_its_end(c.mode));
        EXPECT_EQ(isStop, c.stops ? 1 : 0);
        EXPECT_EQ(change_flag, c.stops ? 0 : 1);
        if (c.next_index >= 0) {
            EXPECT_EQ(get_cur_index(), c.next_index);
        }
        if (c.mode == PLAYMODE_SINGLE_REPEAT) {
            // Started again, the same track plays to its end once more.
            change_flag = 0;
            EXPECT_TRUE(plays_to_its_end(c.mode));
            EXPECT_EQ(change_flag, 1);
            EXPECT_EQ(get_cur_index(), 0);
        }
        change_flag = 0;
    }
}

TEST_F(EngineBridge, AnEngineThatCannotStartLeavesNothingRunning)
{
    struct Case {
        const char *name;
        const char *engine;  // null: no program "mplayer" at all
    } cases[] = {
        {"missing", nullptr},
        {"dies at once", "exit 3\n"},
        {"never opens the FIFO", "exec sleep 30\n"},
    };
    make_playlist("/mnt/sd/music/", {"a.wav"}, 1);
    for (const Case &c : cases) {
        if (c.engine) {
            stand_in_engine(c.engine);
        } else {
            fs::create_directories(board_.path("/empty"));
            setenv("PATH", board_.path("/empty").c_str(), 1);
        }
        std::string printed;
        EXPECT_EQ(open_engine(&printed), 0) << c.name;
        EXPECT_NE(printed.find("create pp file failed!\n"), std::string::npos) << c.name;
        EXPECT_EQ(mp_cmd_fifo, nullptr) << c.name;
        EXPECT_EQ(mp_out_pipe, nullptr) << c.name;
        EXPECT_EQ(mp_thread_id, 0) << c.name;
        EXPECT_FALSE(board_.exists("/tmp/cmd")) << c.name;
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << c.name;
    }
}

TEST_F(EngineBridge, AnEngineThatDiesMidTrackIsReportedAndWritesToItFail)
{
    make_playlist("/mnt/sd/music/", {"a.wav", "b.wav"}, 1);
    for (int playing : {1, 0}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        stand_in_engine(ANSWERING_ENGINE);
        isPlaying = 1;
        ASSERT_EQ(open_engine(), 1);
        isPlaying = playing;
        mpSendCmd("die\n");
        // The reader sees the end of the output, even while nothing is read,
        // and tells the player; the track is not changed.
        EXPECT_TRUE(eventually([] { return mp_thread_id == 0; }));
        EXPECT_EQ(mp_engine_gone, 1);
        EXPECT_EQ(mp_exit_flag, 0);
        EXPECT_EQ(mp_track_ended, 0);
        // No reader on the FIFO any more: the command fails, the player lives on.
        EXPECT_TRUE(eventually([] { return mpSendCmd("\nget_time_pos\n") < 14; }));
        EXPECT_EQ(mpClose(), -1);
        EXPECT_EQ(mp_engine_gone, 0);
    }
}

// The stand-in engines of these tests hold the write end of a FIFO of the
// board, and so does whatever they start: the test sees them all gone when
// the read end reaches its end (a dead process, reaped or not, holds no
// files), whoever their parent is by then.
class EngineGroup : public EngineBridge {
protected:
    void SetUp() override
    {
        EngineBridge::SetUp();
        fs::create_directories(board_.path("/engine"));
        ASSERT_EQ(mkfifo(board_.path("/engine/alive").c_str(), 0600), 0);
        alive_ = open(board_.path("/engine/alive").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(alive_, 0);
    }
    void TearDown() override
    {
        close(alive_);
        EngineBridge::TearDown();
    }

    // `body` as the engine, once it holds the FIFO and has said so.
    void holding_engine(const std::string &body)
    {
        stand_in_engine("exec 4>\"$(dirname \"$0\")/alive\"\necho up >&4\n" + body);
    }

    // Waits for the engine's word on the FIFO.
    bool engine_up()
    {
        return eventually([&] {
            char c;
            return read(alive_, &c, 1) == 1;
        });
    }

    // True when every holder of the FIFO has ended within a second.
    bool all_gone_within_a_second()
    {
        return eventually(
            [&] {
                char buf[64];
                return read(alive_, buf, sizeof buf) == 0;
            },
            1000);
    }

    int alive_ = -1;
};

TEST_F(EngineGroup, WhatTheEngineStartedEndsWithIt)
{
    make_playlist("/mnt/sd/music/", {"a.wav"}, 1);
    holding_engine("sleep 30 &\n" + std::string(ANSWERING_ENGINE));
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    ASSERT_TRUE(engine_up());
    EXPECT_EQ(mpClose(), -1);
    EXPECT_TRUE(all_gone_within_a_second());
}

TEST_F(EngineGroup, TheEngineDiesWithThePlayer)
{
    make_playlist("/mnt/sd/music/", {"a.wav"}, 1);
    holding_engine(ANSWERING_ENGINE);
    pid_t player = fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        isPlaying = 1;
        if (mpOpen(get_tmp_name()) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    ASSERT_TRUE(engine_up());
    kill(player, SIGKILL);
    ASSERT_EQ(waitpid(player, nullptr, 0), player);
    EXPECT_TRUE(all_gone_within_a_second());
}

TEST_F(EngineBridge, AnEngineThatIgnoresEverythingIsStoppedByClose)
{
    make_playlist("/mnt/sd/music/", {"a.wav"}, 1);
    stand_in_engine(
        "trap '' TERM\n"
        "exec 3<\"$fifo\"\n"
        "while :; do IFS= read -r cmd <&3 || sleep 0.05; done\n");
    isPlaying = 1;
    ASSERT_EQ(open_engine(), 1);
    mpSendCmd("get_time_length\n");
    EXPECT_EQ(mpClose(), -1);
    EXPECT_EQ(time_length, 0);
    EXPECT_EQ(mp_thread_id, 0);
}

}  // namespace
