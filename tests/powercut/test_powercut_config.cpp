// Cuts the power after every step of a save of the video settings' file
// (key=value lines through the key-value module) and looks at what the file
// holds afterwards.
#include "test_board.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

const char *const CONF = "/usr/etc/mplayer/vidset.conf";
const std::string OLD_TEXT = "subtitles=on\nDisplaymode=REAL SIZE\nLastPlayPos=0\nVolume=30\n";
const std::string NEW_TEXT = "subtitles=on\nDisplaymode=FULL SCREEN\nLastPlayPos=1\nVolume=30\n";

enum Outcome { CUT, FINISHED, BROKEN };

// The save helper on the board, killed before its (cut_after + 1)-th step.
Outcome run_save(const TestBoard &board, const char *mode, int cut_after)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "VX31_BOARD=", 11) != 0 && strncmp(*e, "VX31_CUT_AFTER=", 15) != 0)
            env.push_back(*e);
    env.push_back("VX31_BOARD=" + board.root());
    env.push_back("VX31_CUT_AFTER=" + std::to_string(cut_after));
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = POWERCUT_SAVE, how = mode, path = CONF, text = NEW_TEXT;
    char *argv[] = {program.data(), how.data(), path.data(), text.data(), nullptr};
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0 || waitpid(pid, &status, 0) != pid)
        return BROKEN;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return CUT;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? FINISHED : BROKEN;
}

// What each cut left: "old", "new" or "torn", one per step until the save
// finished (then "finished").
std::vector<std::string> cut_every_step(const char *mode)
{
    TestBoard board;
    std::vector<std::string> left;
    for (int n = 0; n < 32; ++n) {
        board.write(CONF, OLD_TEXT);
        board.remove(std::string(CONF) + ".tmp");
        Outcome outcome = run_save(board, mode, n);
        std::string text = board.read(CONF);
        if (outcome == BROKEN) {
            ADD_FAILURE() << mode << ": the helper failed at cut " << n;
            break;
        }
        if (outcome == FINISHED) {
            EXPECT_EQ(text, NEW_TEXT) << mode;
            left.push_back("finished");
            break;
        }
        left.push_back(text == OLD_TEXT ? "old" : text == NEW_TEXT ? "new" : "torn");
    }
    return left;
}

}  // namespace

TEST(PowerCut, TheVideoSettingsFileIsTheOldOrTheNewAfterEveryStep)
{
    // The temporary file is written and synced, renamed over the old one,
    // and the folder synced: before the rename the old file, after it the
    // new one.
    std::vector<std::string> left = cut_every_step("config");
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), "finished");
    EXPECT_EQ(std::count(left.begin(), left.end(), "torn"), 0);
    EXPECT_EQ(left.front(), "old");
    EXPECT_NE(std::find(left.begin(), left.end(), "new"), left.end()) << "the cut after the rename";
}

TEST(PowerCut, TheVideoSettingsFileWrittenInPlaceCanBeLeftTorn)
{
    // Truncated when it is opened, then written line by line: a cut can
    // leave it empty or half written.
    std::vector<std::string> left = cut_every_step("config-inplace");
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), "finished");
    EXPECT_EQ(left.front(), "torn");
}
