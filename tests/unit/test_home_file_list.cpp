/*
 * Builds folders on a throwaway TestBoard, reads them into a FileList by their device paths, and
 * checks what the list then answers. A test works from an index into the entries: the same index
 * gives the entry's page, its full path and the command that opens it. One test takes that command
 * on to home_spawn and looks at the arguments a real child process received. The shortening of
 * names for the screen and the step up to a parent folder are plain string functions, tested
 * without a list being read.
 */
#include "file_list.h"
#include "home_programs.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the order of the entries, so a position found in the returned names can be used as an
// index into the list itself.
std::vector<std::string> names_of(const FileList &list)
{
    std::vector<std::string> names;
    for (const FileEntry &e : list.entries)
        names.push_back(e.name);
    return names;
}

// Names that a shell, an option parser or a line-based reader would take
// apart.
const std::vector<std::string> HOSTILE = {
    "say \"hi\" it's.mp3", "two\nlines.mp3", "-rf.mp3", "--help.ogg", "$(touch gotcha).mp3", "semi;colon `x`.wav",
    "latin1 \xe9t\xe9.mp3",
};

}  // namespace

TEST(HomeFileList, AFolderOfTenThousandFilesIsReadOnceAndShownAPageAtATime)
{
    TestBoard board;
    fs::path folder = board.path("/mnt/sd/big");
    fs::create_directories(folder / "sub");
    // The names are created in descending order, from track09999 down to track00000, so the
    // ascending order expected below cannot simply be the order of creation.
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        snprintf(name, sizeof name, "track%05d.mp3", 9999 - i);
        // The unnamed stream closes at the end of the statement. That leaves an empty file and no
        // open descriptor, however many files are made.
        std::ofstream(folder / name);
    }
    FileList list;
    ASSERT_EQ(file_list_read(&list, "/mnt/sd/big"), 0);
    // The 10000 files and the one folder "sub"; the directory's own "." and ".." must not be
    // counted.
    ASSERT_EQ(list.entries.size(), 10001u);
    EXPECT_EQ(list.entries[0].name, "sub");  // folders first
    EXPECT_EQ(list.entries[0].kind, FILE_FOLDER);
    EXPECT_EQ(list.entries[1].name, "track00000.mp3");
    EXPECT_EQ(list.entries[10000].name, "track09999.mp3");
    EXPECT_EQ(list.entries[10000].kind, FILE_PLAYABLE);
    // 10001 entries at 8 a page fill 1250 pages and leave one entry over, hence 1251. Pages are
    // numbered from 0, so entry 10000 lies on page 10000 / 8 = 1250, the last one.
    EXPECT_EQ(file_list_pages(list, 8), 1251);
    EXPECT_EQ(file_list_page_of(10000, 8), 1250);
    // The result is the device path, without the host folder that the board puts in front.
    EXPECT_EQ(file_list_path(list, 10000), "/mnt/sd/big/track09999.mp3");
}

TEST(HomeFileList, EachKindOfFileStartsItsProgramWithThePathAsOneArgument)
{
    TestBoard board;
    for (const char *p : {"/mnt/sd/music/a.ogg", "/mnt/sd/music/b.txt", "/mnt/sd/music/uImage",
                          "/mnt/memory/uImage", "/mnt/memory/rootfs.ext3", "/mnt/memory/notes.ext3"})
        board.write(p, "x");
    // A folder whose name ends like a song: the kind must come from the directory entry before the
    // extension is considered.
    fs::create_directories(board.path("/mnt/sd/music/album.mp3"));
    struct Case {
        const char *folder, *name;
        // An empty command means that no program is started for the entry. The updater is started
        // without a path, unlike the player.
        std::vector<std::string> command;
    } cases[] = {
        {"/mnt/sd/music", "a.ogg", {"tunova", "/mnt/sd/music/a.ogg"}},
        {"/mnt/sd/music", "b.txt", {}},
        {"/mnt/sd/music", "album.mp3", {}},  // a folder, opened by the browser
        {"/mnt/sd/music", "uImage", {}},     // an image only in the memory's own folder
        {"/mnt/memory", "uImage", {"updater"}},
        {"/mnt/memory", "rootfs.ext3", {"updater"}},
        {"/mnt/memory", "notes.ext3", {}},
    };
    for (const Case &c : cases) {
        FileList list;
        ASSERT_EQ(file_list_read(&list, c.folder), 0);
        std::vector<std::string> names = names_of(list);
        auto it = std::find(names.begin(), names.end(), c.name);
        // Has to stop the test here: for a name that is not found, the index computed below would
        // be one past the last entry.
        ASSERT_NE(it, names.end()) << c.name;
        EXPECT_EQ(file_list_command(list, size_t(it - names.begin())), c.command) << c.folder << "/" << c.name;
    }
}

TEST(HomeFileList, HostileNamesAreShownAsOneSafeLineAndReachTheRunnerAsOneArgument)
{
    TestBoard board;
    for (const std::string &n : HOSTILE)
        board.write("/mnt/sd/odd/" + n, "x");
    FileList list;
    ASSERT_EQ(file_list_read(&list, "/mnt/sd/odd"), 0);
    // A name holding a newline must still count as one entry, which a line-based directory reader
    // would get wrong.
    ASSERT_EQ(list.entries.size(), HOSTILE.size());

    // A runner that records its arguments, NUL-separated, in place of board/run.
    fs::path src = board.path("/board/home-test-src");
    fs::create_directories(src / "board");
    fs::path log = src / "args";
    {
        // The inner block closes the stream before the script is used. Until then its text may
        // still sit in the buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream run(src / "board" / "run");
        // printf repeats its format for each argument, and "$@" keeps the arguments apart. A NUL
        // cannot occur inside an argument, so it separates them without doubt, even where a name
        // contains a newline. The log is appended to because each entry starts the runner again.
        run << "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" << log.string() << "'\n";
    }
    fs::permissions(src / "board" / "run", fs::perms::owner_all);
    setenv("VX31_SRC", src.c_str(), 1);

    std::string expected;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        std::string shown = display_name(list.entries[i].name, 60);
        // The length 4 is needed because the set itself contains a NUL; without it the string
        // would end before that character and NUL would go unchecked.
        EXPECT_EQ(shown.find_first_of(std::string("\n\r\t\0", 4)), std::string::npos) << shown;
        std::vector<std::string> command = file_list_command(list, i);
        ASSERT_EQ(command.size(), 2u) << shown;
        EXPECT_EQ(command[1], "/mnt/sd/odd/" + list.entries[i].name);
        pid_t pid = home_spawn(command);
        ASSERT_GT(pid, 0);
        int status = 0;
        // Waiting for each child before starting the next keeps the log in the order of the list,
        // which is the order in which expected is built.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (const std::string &a : command)
            expected += a + std::string(1, '\0');
    }
    unsetenv("VX31_SRC");
    std::ifstream in(log, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, expected);
    // If a shell had expanded "$(touch gotcha)", the file would appear in the working directory of
    // the process that ran it, so both likely folders are checked.
    EXPECT_FALSE(fs::exists(src / "gotcha"));
    EXPECT_FALSE(fs::exists("gotcha"));
}

TEST(HomeFileList, DisplayNamesReplaceControlsAndBrokenUtf8AndShortenLongNames)
{
    struct Case {
        std::string name;
        size_t max_chars;
        std::string shown;
    } cases[] = {
        {"plain.mp3", 60, "plain.mp3"},
        {"two\nlines", 60, "two?lines"},
        {"tab\there\x7f", 60, "tab?here?"},
        {"\xe6\x9c\x88\xe5\x85\x89.ogg", 60, "\xe6\x9c\x88\xe5\x85\x89.ogg"},  // 月光.ogg
        {"\xe6\x9c\x88\xe5\x85\x89.ogg", 1, "\xe6\x9c\x88..."},
        {"latin1 \xe9t\xe9", 60, "latin1 ?t?"},
        {"overlong \xc0\xaf", 60, "overlong ??"},
        {"cut \xe6\x9c", 60, "cut ??"},
        {"abcdefghij", 5, "abcde..."},
        {"abcde", 5, "abcde"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(display_name(c.name, c.max_chars), c.shown) << c.name;
}

TEST(HomeFileList, AFolderThatCannotBeOpenedGivesAnEmptyList)
{
    TestBoard board;
    board.write("/mnt/sd/file.mp3", "x");
    for (const char *folder : {"/mnt/sd/missing", "/mnt/sd/file.mp3"}) {
        FileList list;
        // An entry left from an earlier read, to show that a failed read empties the list instead
        // of leaving old names on view.
        list.entries.push_back({"stale", FILE_OTHER});
        EXPECT_EQ(file_list_read(&list, folder), -1) << folder;
        EXPECT_TRUE(list.entries.empty()) << folder;
        // An empty list still has one page, so the page count does not drop to 0.
        EXPECT_EQ(file_list_pages(list, 8), 1) << folder;
    }
}

TEST(HomeFileList, TheParentOfARootIsTheBrowsersListOfRoots)
{
    // Cutting off the last component would give "/mnt" here, so the two roots are cases of their
    // own. Below them, one step up removes exactly one component.
    EXPECT_EQ(file_list_parent("/mnt/sd"), "");
    EXPECT_EQ(file_list_parent("/mnt/memory"), "");
    EXPECT_EQ(file_list_parent("/mnt/sd/music"), "/mnt/sd");
    EXPECT_EQ(file_list_parent("/mnt/sd/music/album"), "/mnt/sd/music");
}
