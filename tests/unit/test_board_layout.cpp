#include "test_board.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

// The tests' board and the board that make-board lays out come from one
// description: every folder and file of the first is in the second, with the
// same bytes.
TEST(BoardLayout, TheTestsBoardIsPartOfMakeBoardsBoard)
{
    TestBoard board;
    // A few entries of the description, so that an empty board cannot pass.
    EXPECT_TRUE(fs::is_directory(board.path("/tmp")));
    EXPECT_TRUE(fs::is_directory(board.path("/usr/etc/ap")));
    EXPECT_EQ(board.read("/proc/jz/battery"), "950\n");
    EXPECT_EQ(board.read("/board/mixer"), "volume=0\n");
    EXPECT_TRUE(fs::is_regular_file(board.path("/dev/mixer")));

    // make-board without programs and with the build's music taken as empty.
    std::string made = board.root() + ".made", build = board.root() + ".build";
    fs::create_directories(build + "/sample-music");
    std::string command = "bash '" VX31_MAKE_BOARD "' '" + made + "' --build '" + build + "' > '" + build +
                          "/make-board.log' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << host_file(build + "/make-board.log");
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(board.root())) {
        std::string device_path = e.path().string().substr(board.root().size());
        fs::path there = made + device_path;
        if (e.is_directory()) {
            EXPECT_TRUE(fs::is_directory(there)) << device_path;
        } else {
            ASSERT_TRUE(fs::is_regular_file(there)) << device_path;
            EXPECT_EQ(host_file(there.string()), board.read(device_path)) << device_path;
        }
    }
    fs::remove_all(made);
    fs::remove_all(build);
}
