// Cuts the power after every step of every save of the suite in turn, lets the
// board's page cache lose what no sync made durable, and looks at what the
// file holds afterwards.
#include "page_cache.h"
#include "test_board.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

enum Outcome { CUT, FINISHED, BROKEN };

// Runs the helper on the board; with a cut, it is killed before its
// (cut_after + 1)-th step and the page cache is modelled.
Outcome run_save(const TestBoard &board, const std::string &save, const char *which, int cut_after = -1)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "VX31_BOARD=", 11) != 0 && strncmp(*e, "VX31_CUT_AFTER=", 15) != 0)
            env.push_back(*e);
    env.push_back("VX31_BOARD=" + board.root());
    if (cut_after >= 0)
        env.push_back("VX31_CUT_AFTER=" + std::to_string(cut_after));
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string program = POWERCUT_SAVE, name = save, how = which;
    char *argv[] = {program.data(), name.data(), how.data(), nullptr};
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

// Seeds of the power loss: 0 loses all that is not durable, the others keep
// or lose each part at random.
const std::vector<unsigned> ALL_LOSSES = {0, 1, 2};
const std::vector<unsigned> WORST_LOSS = {0};

struct Faults {
    std::vector<std::string> torn;  // cuts that left neither record
    std::vector<std::string> lost;  // a finished save whose record the cut lost
    std::vector<std::string> finished_not_new;  // a finished save that left anything but the new record
};

// What the files of a record hold, missing ones marked.
std::string record_bytes(const TestBoard &board, const std::vector<std::string> &paths)
{
    std::string all;
    for (const std::string &p : paths)
        all += board.exists(p) ? p + "=" + board.read(p) + "\n" : p + " missing\n";
    return all;
}

// Cuts the save after every step. A record may span several files (`paths`);
// with `recovers` the save's recovery runs after each cut, as its program
// does when it starts, and the record is looked at after it.
Faults cut_every_step(const std::string &save, const std::vector<std::string> &paths,
                      const std::vector<unsigned> &seeds = ALL_LOSSES, bool recovers = false)
{
    TestBoard board;
    Faults faults;
    EXPECT_EQ(run_save(board, save, "new"), FINISHED) << save;
    const std::string new_bytes = record_bytes(board, paths);
    for (const std::string &p : paths)
        board.remove(p);
    EXPECT_EQ(run_save(board, save, "old"), FINISHED) << save;
    const std::string old_bytes = record_bytes(board, paths);
    std::vector<std::string> old_files;
    for (const std::string &p : paths)
        old_files.push_back(board.read(p));
    EXPECT_NE(old_bytes, new_bytes);
    for (int n = 0; n < 64; ++n) {
        bool finished = true;
        for (unsigned seed : seeds) {
            for (size_t i = 0; i < paths.size(); ++i)
                board.write(paths[i], old_files[i]);
            Outcome outcome = run_save(board, save, "new", n);
            if (outcome == BROKEN) {
                ADD_FAILURE() << save << ": the helper failed at cut " << n;
                return faults;
            }
            board_power_loss(board.root(), seed);
            if (recovers && run_save(board, save, "recover") != FINISHED) {
                ADD_FAILURE() << save << ": the recovery failed after cut " << n;
                return faults;
            }
            std::string bytes = record_bytes(board, paths);
            std::string where = "cut " + std::to_string(n) + " seed " + std::to_string(seed);
            if (bytes != old_bytes && bytes != new_bytes)
                faults.torn.push_back(where);
            else if (outcome == FINISHED && bytes != new_bytes)
                faults.lost.push_back(where);
            if (outcome == FINISHED && bytes != new_bytes)
                faults.finished_not_new.push_back(where);
            finished = finished && outcome == FINISHED;
        }
        if (finished)
            return faults;
    }
    ADD_FAILURE() << save << ": the save never finished";
    return faults;
}

Faults cut_every_step(const std::string &save, const std::string &path, const std::vector<unsigned> &seeds = ALL_LOSSES)
{
    return cut_every_step(save, std::vector<std::string>{path}, seeds);
}

}  // namespace

TEST(PowerCut, EverySealedSaveLeavesTheOldOrTheNewRecordAfterEveryStep)
{
    struct Save {
        const char *name, *path;
    } saves[] = {
        {"sealed", "/usr/etc/ap/ap_attr.ini"},
        {"player-attributes", "/usr/etc/ap/ap_attr.ini"},
        {"bookmark", "/boot/local/apps/read/bookmark/book.txt.bmark"},
        {"recent", "/usr/local/etc/recent.dat"},
        {"video-settings", "/usr/etc/mplayer/vidset.conf"},
    };
    for (const Save &s : saves) {
        Faults faults = cut_every_step(s.name, s.path);
        EXPECT_EQ(faults.torn, std::vector<std::string>{}) << s.name;
        EXPECT_EQ(faults.lost, std::vector<std::string>{}) << s.name;
    }
}

TEST(PowerCut, ASaveMissingASyncIsCaught)
{
    // Without the file's sync the renamed file may hold nothing durable;
    // without the folder's sync a finished save may come back as the old one.
    Faults no_file_sync = cut_every_step("no-file-sync", "/usr/etc/ap/ap_attr.ini", WORST_LOSS);
    EXPECT_FALSE(no_file_sync.torn.empty());
    Faults no_folder_sync = cut_every_step("no-folder-sync", "/usr/etc/ap/ap_attr.ini", WORST_LOSS);
    EXPECT_FALSE(no_folder_sync.lost.empty());
    Faults in_place = cut_every_step("in-place", "/usr/etc/ap/ap_attr.ini", WORST_LOSS);
    EXPECT_FALSE(in_place.torn.empty());
    // Key=value lines written over the file: a cut that keeps part of what
    // was written leaves it empty or half written.
    Faults settings_in_place = cut_every_step("video-settings-in-place", "/usr/etc/mplayer/vidset.conf");
    EXPECT_FALSE(settings_in_place.torn.empty());
}

TEST(PowerCut, ASealAddedInPlaceHoldsOnceAddCrcFileReturns)
{
    // Cuts before the seal leave the record unsealed (it is then refused as
    // damaged); once add_crc_file has returned the sealed record is durable.
    Faults faults = cut_every_step("add-crc-file", "/usr/etc/ap/ap_attr.ini");
    EXPECT_EQ(faults.finished_not_new, std::vector<std::string>{});
    EXPECT_FALSE(faults.torn.empty()) << "the cuts before the seal are seen";
}

namespace {

const char *const RECORDING = "/mnt/memory/record/record00000000.wav";

// The recording as the helper makes it: 12 blocks of counting frames.
std::string recorded_samples(uint32_t bytes)
{
    std::string s;
    for (uint32_t frame = 0; s.size() < bytes; ++frame)
        for (int i = 0; i < 4; ++i)
            s += char((frame >> (8 * i)) & 0xFF);
    return s.substr(0, bytes);
}

uint32_t le32_at(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

const std::string EMPTY_WAV = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0data", 40) +
                              std::string(4, '\0');

// Whether `file` is a WAV of the recording's first samples, and how many
// bytes of them its header counts.
bool recording_wav(const std::string &file, uint32_t *counted)
{
    if (file.size() < 44)
        return false;
    *counted = le32_at(file, 40);
    return file.compare(0, 4, "RIFF") == 0 && le32_at(file, 4) == 36 + *counted && file.compare(8, 32, EMPTY_WAV, 8, 32) == 0 &&
           *counted <= file.size() - 44 && file.compare(44, *counted, recorded_samples(*counted)) == 0;
}

// Cuts the recording after every step. Until the file is made, a cut may
// leave nothing or the start of its header; from then on it leaves a WAV of
// the recording. torn: something else is there; lost: the WAV counts fewer
// samples than a checkpoint or the finish had made durable before the cut, or
// the file is gone.
Faults cut_every_recording_step(const std::vector<unsigned> &seeds)
{
    TestBoard board;
    Faults faults;
    board.write("/mnt/memory/record/keep", "");
    board.remove("/mnt/memory/record/keep");
    for (int n = 0; n < 64; ++n) {
        bool finished = true;
        for (unsigned seed : seeds) {
            board.remove(RECORDING);
            board.remove("/board/recording.log");
            Outcome outcome = run_save(board, "recording", "new", n);
            if (outcome == BROKEN) {
                ADD_FAILURE() << "the recording failed at cut " << n;
                return faults;
            }
            board_power_loss(board.root(), seed);
            finished = finished && outcome == FINISHED;
            std::string where = "cut " + std::to_string(n) + " seed " + std::to_string(seed);
            uint32_t durable = 0, counted = 0;
            std::string log = board.read("/board/recording.log");
            size_t last = log.rfind(' ');
            bool created = last != std::string::npos;
            if (created)
                durable = uint32_t(std::stoul(log.substr(last + 1)));
            std::string file = board.exists(RECORDING) ? board.read(RECORDING) : "";
            if (!created && file.size() < 44 && EMPTY_WAV.compare(0, file.size(), file) == 0)
                continue;  // nothing or the header's start, before the file was made
            if (!board.exists(RECORDING)) {
                faults.lost.push_back(where + ": no file");
            } else if (!recording_wav(file, &counted)) {
                faults.torn.push_back(where);
            } else if (counted < durable) {
                faults.lost.push_back(where + ": " + std::to_string(counted) + " of " + std::to_string(durable));
            }
        }
        if (finished)
            return faults;
    }
    ADD_FAILURE() << "the recording never finished";
    return faults;
}

}  // namespace

TEST(PowerCut, ARecordingCutAtAnyStepIsAWavOfAllThatItsLastCheckpointMadeDurable)
{
    // More losses than a save's: a header rewritten before its samples were
    // synced shows only when part of the file is written back, which a few
    // of these seeds give.
    Faults faults = cut_every_recording_step({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(faults.torn, std::vector<std::string>{});
    EXPECT_EQ(faults.lost, std::vector<std::string>{});
}

#ifdef VX31_HOME
// The launcher's settings and their checksum are two files: after a cut and
// the home's recovery at its next start they are the old pair or the new one.
const std::vector<std::string> LAUNCHER_PAIR = {"/usr/etc/dmenu/dmenu.ini", "/usr/etc/dmenu/crc_tmp.ini"};

TEST(PowerCut, TheHomesSaveOfTheLauncherPairLeavesTheOldOrTheNewPairAfterEveryStep)
{
    Faults faults = cut_every_step("launcher-settings", LAUNCHER_PAIR, ALL_LOSSES, true);
    EXPECT_EQ(faults.torn, std::vector<std::string>{});
    EXPECT_EQ(faults.lost, std::vector<std::string>{});
}

TEST(PowerCut, ALauncherPairSaveMissingASyncIsCaught)
{
    Faults no_file_sync = cut_every_step("launcher-settings-no-file-sync", LAUNCHER_PAIR, WORST_LOSS, true);
    EXPECT_FALSE(no_file_sync.torn.empty());
    Faults no_folder_sync = cut_every_step("launcher-settings-no-folder-sync", LAUNCHER_PAIR, WORST_LOSS, true);
    EXPECT_FALSE(no_folder_sync.torn.empty() && no_folder_sync.lost.empty());
}
#endif
