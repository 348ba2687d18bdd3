// Cuts the power after every step of a save in turn and looks at what the
// file holds afterwards.
#include "crc.h"
#include "test_board.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

const char *const ATTR = "/usr/etc/ap/ap_attr.ini";
const std::string OLD_RECORD = "mode=2;volume=12;track=/mnt/memory/music/old song.mp3;";
const std::string NEW_RECORD = "mode=4;volume=30;";

std::string sealed(const std::string &content)
{
    uint32_t crc = calc_crc32(0, reinterpret_cast<const unsigned char *>(content.data()), int(content.size()));
    std::string s = content;
    for (int i = 0; i < 4; ++i)
        s += char((crc >> (8 * i)) & 0xFF);
    return s;
}

enum Outcome { CUT, FINISHED, BROKEN };

// Runs the helper on the board, killed before its (cut_after + 1)-th step.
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

    std::string program = POWERCUT_SAVE, path = ATTR, record = NEW_RECORD, how = mode;
    char *argv[] = {program.data(), how.data(), path.data(), record.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return BROKEN;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return BROKEN;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return CUT;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? FINISHED : BROKEN;
}

struct Cuts {
    int steps = -1;                 // counted steps of a whole save
    std::vector<int> torn;          // cuts that left neither record
    std::vector<int> new_record;    // cuts that already left the new one
};

Cuts cut_every_step(const char *mode)
{
    TestBoard board;
    Cuts cuts;
    for (int n = 0; n < 64; ++n) {
        board.write(ATTR, sealed(OLD_RECORD));
        Outcome outcome = run_save(board, mode, n);
        if (outcome == BROKEN) {
            ADD_FAILURE() << mode << ": the helper failed at cut " << n;
            return cuts;
        }
        std::string bytes = board.read(ATTR);
        if (outcome == FINISHED) {
            EXPECT_EQ(bytes, sealed(NEW_RECORD)) << mode;
            cuts.steps = n;
            return cuts;
        }
        bool intact = check_file_crc(ATTR) == 1 && (bytes == sealed(OLD_RECORD) || bytes == sealed(NEW_RECORD));
        if (!intact)
            cuts.torn.push_back(n);
        else if (bytes == sealed(NEW_RECORD))
            cuts.new_record.push_back(n);
    }
    ADD_FAILURE() << mode << ": the save never finished";
    return cuts;
}

}  // namespace

TEST(PowerCut, SealedSaveLeavesTheOldOrTheNewRecordAfterEveryStep)
{
    Cuts cuts = cut_every_step("sealed");
    EXPECT_GT(cuts.steps, 0);
    EXPECT_EQ(cuts.torn, std::vector<int>{});
    // The rename is a step of its own: the cut after it already finds the
    // new record.
    EXPECT_FALSE(cuts.new_record.empty());
}

TEST(PowerCut, InPlaceSaveCanLeaveATornFile)
{
    Cuts cuts = cut_every_step("inplace");
    EXPECT_GT(cuts.steps, 0);
    EXPECT_FALSE(cuts.torn.empty());
}
