// Cuts the power after every step of a save in turn and looks at what the
// file holds afterwards.
#include "crc.h"
#include "tesli/app_bookmark.h"
#include "tesli/app_recent.h"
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

// A save to cut: the helper's arguments, the file, and what it holds before
// and after the whole save.
struct Save {
    std::vector<std::string> args;
    const char *path;
    std::string before, after;
};

Save attr_save(const char *mode) { return {{mode, ATTR, NEW_RECORD}, ATTR, sealed(OLD_RECORD), sealed(NEW_RECORD)}; }

// Runs the helper on the board, killed before its (cut_after + 1)-th step.
Outcome run_save(const TestBoard &board, const Save &save, int cut_after)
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

    std::string program = POWERCUT_SAVE;
    std::vector<std::string> args = save.args;
    std::vector<char *> argv = {program.data()};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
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

Cuts cut_every_step(const Save &save)
{
    TestBoard board;
    Cuts cuts;
    const std::string mode = save.args[0];
    for (int n = 0; n < 64; ++n) {
        board.write(save.path, save.before);
        Outcome outcome = run_save(board, save, n);
        if (outcome == BROKEN) {
            ADD_FAILURE() << mode << ": the helper failed at cut " << n;
            return cuts;
        }
        std::string bytes = board.read(save.path);
        if (outcome == FINISHED) {
            EXPECT_EQ(bytes, save.after) << mode;
            cuts.steps = n;
            return cuts;
        }
        bool intact = check_file_crc(save.path) == 1 && (bytes == save.before || bytes == save.after);
        if (!intact)
            cuts.torn.push_back(n);
        else if (bytes == save.after)
            cuts.new_record.push_back(n);
    }
    ADD_FAILURE() << mode << ": the save never finished";
    return cuts;
}

std::string record_bytes(const void *record, size_t size) { return std::string(static_cast<const char *>(record), size); }

}  // namespace

TEST(PowerCut, SealedSaveLeavesTheOldOrTheNewRecordAfterEveryStep)
{
    Cuts cuts = cut_every_step(attr_save("sealed"));
    EXPECT_GT(cuts.steps, 0);
    EXPECT_EQ(cuts.torn, std::vector<int>{});
    // The rename is a step of its own: the cut after it already finds the
    // new record.
    EXPECT_FALSE(cuts.new_record.empty());
}

TEST(PowerCut, InPlaceSaveCanLeaveATornFile)
{
    Cuts cuts = cut_every_step(attr_save("inplace"));
    EXPECT_GT(cuts.steps, 0);
    EXPECT_FALSE(cuts.torn.empty());
}

// The reader's two files, saved by the library through the same sealed save.
TEST(PowerCut, BookmarkAndRecentFilesHoldTheOldOrTheNewRecordAfterEveryStep)
{
    bookmark_t bm;
    std::memset(&bm, 0, sizeof bm);
    bm.type = 1;
    for (int i = 0; i < 5; ++i)
        bm.zoom_level[i] = bm.rotate[i] = bm.page[i] = -1;
    bm.num = 1, bm.page[1] = 12, bm.zoom_level[1] = 100, bm.rotate[1] = 0;
    const std::string before = record_bytes(&bm, sizeof bm);
    bm.num = 2, bm.page[0] = 33, bm.zoom_level[0] = 100, bm.rotate[0] = 0;
    bm.content[0][0] = 'n', bm.content[0][1] = 'e', bm.content[0][2] = 'w';
    const std::string after = record_bytes(&bm, sizeof bm);

    recent_t old_list, new_list;
    std::memset(&old_list, 0, sizeof old_list);
    old_list.book_num = 1;
    std::strcpy(old_list.path[0], "/mnt/sd/old.txt");
    new_list = old_list;
    new_list.book_num = 2;
    std::strcpy(new_list.path[0], "/mnt/sd/new.txt");
    std::strcpy(new_list.path[1], "/mnt/sd/old.txt");

    const Save saves[] = {
        {{"bookmark", "/mnt/sd/book.txt"}, "/boot/local/apps/read/bookmark/book.txt.bmark", sealed(before), sealed(after)},
        {{"recent", "/mnt/sd/new.txt"}, "/usr/local/etc/recent.dat", sealed(record_bytes(&old_list, sizeof old_list)),
         sealed(record_bytes(&new_list, sizeof new_list))},
    };
    for (const Save &save : saves) {
        SCOPED_TRACE(save.path);
        Cuts cuts = cut_every_step(save);
        EXPECT_GT(cuts.steps, 0);
        EXPECT_EQ(cuts.torn, std::vector<int>{});
        EXPECT_FALSE(cuts.new_record.empty());
    }
}
