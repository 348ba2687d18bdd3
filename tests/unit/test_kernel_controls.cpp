/*
 * Exercises the layer that takes device paths, ioctl requests, shell commands and program starts,
 * and carries them out on an emulated board kept in a host folder. Paths are folded and placed
 * under the board's root, and the paths inside shell commands get the same treatment before the
 * shell sees them. The board keeps logs of mixer requests and commands, which the tests read back
 * beside the direct results. The tests share the process's environment, working directory and
 * descriptors, so whatever they change there has to be put back.
 */
#include "board.h"
#include "kernel_controls.h"
#include "test_board.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(KernelControls, AbsolutePathsLieUnderTheBoardRoot)
{
    TestBoard board;
    // Only absolute paths are moved under the root; relative ones, even with "..", come back
    // unchanged.
    EXPECT_EQ(kc_path("/proc/jz/battery"), board.root() + "/proc/jz/battery");
    EXPECT_EQ(kc_path("../share/x.bin"), "../share/x.bin");
    EXPECT_EQ(kc_path("table/x.bin"), "table/x.bin");
    // A path the board handed out already is not taken under the root twice.
    std::string inside = board.root() + "/mnt/memory/a.mp3";
    EXPECT_EQ(kc_path(inside.c_str()), inside);

    // The battery file is not written by this test: it belongs to the contents a new board starts
    // with.
    FILE *f = kc_fopen("/proc/jz/battery", "rb");
    ASSERT_NE(f, nullptr);
    char line[16] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
    EXPECT_STREQ(line, "950\n");
}

TEST(KernelControls, MixerRequestsReachTheEmulatedMixer)
{
    TestBoard board;
    int fd = kc_open("/dev/mixer", O_WRONLY);
    ASSERT_GE(fd, 0);
    int word = 25700;
    EXPECT_EQ(kc_ioctl(fd, SOUND_MIXER_WRITE_VOLUME, &word), 0);
    // An unknown request fails and is still logged, and it leaves the stored volume as it was.
    EXPECT_EQ(kc_ioctl(fd, 0x1234, &word), -1);
    kc_close(fd);
    EXPECT_EQ(board_state_get("mixer", "volume"), "25700");
    EXPECT_EQ(board.read("/board/mixer.log"), "WRITE_VOLUME 25700\nUNKNOWN 0x1234\n");
}

TEST(KernelControls, RequestsToPlainFilesFail)
{
    TestBoard board;
    int fd = kc_open("/proc/jz/battery", O_RDONLY);
    ASSERT_GE(fd, 0);
    int word = 0;
    // The request is a valid mixer request and the file opens normally, so the failure depends on
    // what the descriptor refers to.
    EXPECT_EQ(kc_ioctl(fd, SOUND_MIXER_WRITE_VOLUME, &word), -1);
    kc_close(fd);
}

TEST(KernelControls, CommandsRunOnTheBoard)
{
    TestBoard board;
    board.write("/sys/class/mmc_host/mmc0/device/permission", "0\n");
    board.write("/usr/bin/greet.sh", "#!/bin/sh\necho \"$1\"\n");
    // The shell executes the script directly, which needs the execute bit.
    chmod(board.path("/usr/bin/greet.sh").c_str(), 0755);
    EXPECT_EQ(kc_system("/usr/bin/greet.sh hello > /greeting"), 0);
    EXPECT_EQ(board.read("/greeting"), "hello\n");
    EXPECT_EQ(kc_system("echo 1 > /sys/class/mmc_host/mmc0/device/permission"), 0);
    EXPECT_EQ(board.read("/sys/class/mmc_host/mmc0/device/permission"), "1\n");
    // The log shows the commands as the caller gave them, with device paths and not the board's
    // host paths.
    EXPECT_EQ(board.read("/board/commands.log"),
              "/usr/bin/greet.sh hello > /greeting\necho 1 > /sys/class/mmc_host/mmc0/device/permission\n");
}

namespace {

// Reads until every copy of the pipe's write end is closed, so it returns only when the child has
// exited or closed its output. An error also ends the loop and gives what had arrived by then.
std::string read_all(int fd)
{
    std::string s;
    char buf[256];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(got));
    return s;
}

// PATH with a folder of the board in front, for the test's lifetime.
struct BoardOnPath {
    // A copy, because the pointer from getenv may no longer be valid after setenv. It is
    // initialised before the constructor's body changes PATH.
    std::string saved = getenv("PATH") ? getenv("PATH") : "";
    explicit BoardOnPath(const TestBoard &board, const std::string &dir)
    {
        setenv("PATH", (board.path(dir) + ":" + saved).c_str(), 1);
    }
    ~BoardOnPath() { setenv("PATH", saved.c_str(), 1); }
};

}  // namespace

TEST(KernelControls, SpawnRunsTheProgramWithoutShellOrInheritedFiles)
{
    TestBoard board;
    // Prints each argument in brackets, which shows where one ends and the next begins, then the
    // one environment variable of interest and whether standard input gives a line. The
    // redirection to fd 9 fails when that descriptor is closed, which is how the last line learns
    // its state.
    board.write("/bin/probe",
                "#!/bin/sh\n"
                "printf '[%s]\\n' \"$@\"\n"
                "echo \"home=$MPLAYER_HOME\"\n"
                "if read line; then echo \"stdin=$line\"; else echo 'stdin at end'; fi\n"
                "if ( : >&9 ) 2>&-; then echo 'fd 9 open'; else echo 'fd 9 closed'; fi\n");
    chmod(board.path("/bin/probe").c_str(), 0755);
    BoardOnPath on_path(board, "/bin");

    // The parent's standard input holds a line and fd 9 is open without
    // close-on-exec: the child must see neither.
    int in[2];
    // Seven bytes fit in the pipe's buffer, so the write cannot block although nobody is reading
    // yet. With the write end closed, a reader would get one line and then the end.
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(write(in[1], "secret\n", 7), 7);
    close(in[1]);
    int saved_stdin = dup(0);
    dup2(in[0], 0);
    close(in[0]);
    // A descriptor made by dup2 does not have close-on-exec set, so it would reach the child
    // unless kc_spawn sees to it.
    int nine = dup2(saved_stdin, 9);
    ASSERT_EQ(nine, 9);

    // Each argument holds something a shell would split, expand or run; the list must end with a
    // null pointer.
    const char *const argv[] = {"probe", "two words", "it's \"$HOME\"", "a;b|c&`d`", "песня.mp3", nullptr};
    int out = -1;
    pid_t pid = kc_spawn(argv, &out);
    // Standard input is restored before the first assertion that could end the test, so a failed
    // spawn does not leave later tests reading from the pipe.
    dup2(saved_stdin, 0);
    close(saved_stdin);
    close(9);
    ASSERT_GT(pid, 0);
    // The output is drained before waitpid. The other way round, a child with more output than the
    // pipe holds would block on writing while the parent waits for it to exit.
    std::string printed = read_all(out);
    close(out);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(printed, "[two words]\n[it's \"$HOME\"]\n[a;b|c&`d`]\n[песня.mp3]\n"
                       "home=" + board.root() + "/board/mplayer\n"
                       "stdin at end\nfd 9 closed\n");
    // The log uses shell quoting although no shell took part. A single quote inside an argument
    // closes the quotes, adds an escaped quote and opens them again, so "it's" becomes 'it'\''s'.
    EXPECT_EQ(board.read("/board/commands.log"),
              "probe 'two words' 'it'\\''s \"$HOME\"' 'a;b|c&`d`' 'песня.mp3'\n");
}

TEST(KernelControls, SpawnOfAMissingProgramFailsAndLeavesNoChild)
{
    TestBoard board;
    BoardOnPath on_path(board, "/bin");
    const char *const argv[] = {"no-such-program-here", nullptr};
    int out = -1;
    // Cleared first, so that the ENOENT found below can only come from this call.
    errno = 0;
    EXPECT_EQ(kc_spawn(argv, &out), -1);
    EXPECT_EQ(errno, ENOENT);
    // The caller is left without a descriptor to read or close.
    EXPECT_EQ(out, -1);
    // ECHILD means the process has no children at all, not even an unreaped one. This also relies
    // on earlier tests having waited for theirs.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(KernelControls, CommandsReachTheBoardThroughQuotesAndOperators)
{
    TestBoard board;
    board.write("/usr/bin/greet.sh", "#!/bin/sh\necho \"$1\"\n");
    chmod(board.path("/usr/bin/greet.sh").c_str(), 0755);
    // The paths stand in quotes or directly against an operator such as ";", "&&" or ">", where
    // splitting at spaces would miss them. A null content checks existence only, and
    // "/made-folder/." exists only if the name is a directory.
    struct Case {
        const char *command, *file, *content;
    } cases[] = {
        {"echo single > '/single quoted'", "/single quoted", "single\n"},
        {"echo double > \"/double quoted\"", "/double quoted", "double\n"},
        {"true;/usr/bin/greet.sh semi>/after-semicolon", "/after-semicolon", "semi\n"},
        {"true&&'/usr/bin/greet.sh' and|cat >/after-and", "/after-and", "and\n"},
        {"mkdir /made-folder\n", "/made-folder/.", nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(kc_system(c.command), 0) << c.command;
        EXPECT_TRUE(board.exists(c.file)) << c.command;
        if (c.content) {
            EXPECT_EQ(board.read(c.file), c.content) << c.command;
        }
    }
    // What could build a path out of sight is not run at all.
    for (const char *hidden : {"echo `echo /x` > /y", "cat $(echo /x) > /y", "echo x > \\/y"}) {
        // Three things show the refusal: the result -1, the message on standard error, and below
        // it that the target file was not created.
        std::string err = captured_stderr([&] { EXPECT_EQ(kc_system(hidden), -1) << hidden; });
        EXPECT_NE(err.find("not run"), std::string::npos) << hidden;
        EXPECT_FALSE(board.exists("/y"));
    }
}

TEST(KernelControls, TheBoardRootIsAbsoluteAndNeverTheHostsRoot)
{
    TestBoard board;
    std::string saved = board.root();
    std::string parent = saved.substr(0, saved.rfind('/'));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(parent.c_str()), 0);
    // Only the last component of the root, a relative path that is right just because the working
    // directory is now its parent.
    setenv("VX31_BOARD", saved.substr(parent.size() + 1).c_str(), 1);
    EXPECT_EQ(board_root(), saved);
    // Trailing slashes must go, or joining the root with an absolute path and recognising paths
    // already under it would depend on how the variable was written.
    setenv("VX31_BOARD", (saved + "//").c_str(), 1);
    EXPECT_EQ(board_root(), saved);
    ASSERT_EQ(chdir(cwd), 0);
    // Three spellings of the same directory, so comparing the variable with "/" alone would not be
    // enough.
    for (const char *host : {"/", "//", "/./"}) {
        setenv("VX31_BOARD", host, 1);
        // EXPECT_EXIT runs the call in a child process, so the exit with code 2 does not end the
        // test program; the text is matched against the child's standard error.
        EXPECT_EXIT(kc_path("/proc/jz/battery"), testing::ExitedWithCode(2), "host's own root") << host;
    }
    // The loop leaves the variable at "/./", so it is set back to this board's root.
    setenv("VX31_BOARD", saved.c_str(), 1);
}

TEST(KernelControls, DotDotNeverLeavesTheBoardRoot)
{
    TestBoard board;
    const std::string root = board.root();
    // Each ".." removes one component and has no effect at the root: in
    // "/mnt/memory/../../../../x" two of them use up "memory" and "mnt", and the other two change
    // nothing. A trailing slash is kept, and a final ".." leaves one, as in "/usr/".
    struct Case {
        std::string device_path, host_path;
    } cases[] = {
        {"/../../etc/passwd", root + "/etc/passwd"},
        {"/mnt/memory/../../../../x", root + "/x"},
        {"/usr/./etc//ap/../dmenu/dmenu.ini", root + "/usr/etc/dmenu/dmenu.ini"},
        {root + "/../../etc", root + "/etc"},  // a path handed out by the board
        {"/..", root + "/"},
        {"/usr/etc/", root + "/usr/etc/"},
        {"/usr/etc/..", root + "/usr/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kc_path(c.device_path.c_str()), c.host_path) << c.device_path;

    // What is made through such a path is made inside the board.
    const std::string outside = root.substr(0, root.rfind('/')) + "/escaped.txt";
    // Notes whether the neighbouring file exists beforehand, so one left there by something else
    // does not fail the test; only a change counts.
    const bool was_there = access(outside.c_str(), F_OK) == 0;
    FILE *f = kc_fopen("/../escaped.txt", "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(board.exists("/escaped.txt"));
    EXPECT_EQ(access(outside.c_str(), F_OK) == 0, was_there);

    // The same fold has to work on a bare path in a shell command and, below, on one inside
    // quotes.
    EXPECT_EQ(kc_system("echo shell > /../../escaped-by-shell"), 0);
    EXPECT_EQ(board.read("/escaped-by-shell"), "shell\n");
    EXPECT_EQ(kc_system("echo quoted > '/mnt/../../../quoted'"), 0);
    EXPECT_EQ(board.read("/quoted"), "quoted\n");
    // A path word that goes on in quotes or a variable could climb back out
    // where the fold cannot see: not run.
    for (const char *hidden : {"echo x > /y'/../../z'", "echo x > '/y'/../../z", "echo x > \"/y\"/../../z",
                               "echo x > /y$PWD"}) {
        // In "/y'/../../z'" the part outside the quotes folds to a harmless "/y", but the shell
        // would join both parts and climb out. Such a command is refused as a whole instead of
        // being partly rewritten.
        std::string err = captured_stderr([&] { EXPECT_EQ(kc_system(hidden), -1) << hidden; });
        EXPECT_NE(err.find("not run"), std::string::npos) << hidden;
    }
}
