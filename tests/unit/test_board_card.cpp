// The board's card /dev/mmcblk0: a sparse image of the size in its state,
// writable only while the permission switch reads 1, ending with a short
// write and then an error, with a sector that can be made to fail and every
// write and sync logged.
#include "board.h"
#include "kernel_controls.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

const char *const PERMISSION = "/sys/class/mmc_host/mmc0/device/permission";

int open_card(const TestBoard &board, const std::string &state)
{
    board.write("/board/mmcblk0", state);
    int fd = kc_open("/dev/mmcblk0", O_RDWR);
    EXPECT_GE(fd, 0) << strerror(errno);
    return fd;
}

// kc_write at `at`: the count, or -errno.
long write_at(int fd, off_t at, const std::string &bytes)
{
    EXPECT_EQ(kc_lseek(fd, at, SEEK_SET), at);
    errno = 0;
    ssize_t n = kc_write(fd, bytes.data(), bytes.size());
    return n < 0 ? -errno : long(n);
}

}  // namespace

TEST(BoardCard, ASparseImageOfTheStatesSize)
{
    TestBoard board;
    int fd = open_card(board, "size=67108864\n");
    EXPECT_EQ(kc_lseek(fd, 0, SEEK_END), 67108864) << "the card's size, as a block device answers";
    kc_close(fd);
    struct stat st;
    ASSERT_EQ(stat(board.path("/dev/mmcblk0").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 67108864);
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "sparse";
}

TEST(BoardCard, WritesWaitForThePermissionSwitchAndStopAtTheEnd)
{
    TestBoard board;
    int fd = open_card(board, "size=1048576\nfailat=524800\n");
    struct Step {
        const char *permission;  // null: as it is
        off_t at;
        std::string bytes;
        long result;
    } steps[] = {
        {"0\n", 0, "early", -EACCES},
        {"1\n", 0, "hello", 5},
        {nullptr, 1048576 - 3, "tail!", 3},      // a short write at the end
        {nullptr, 1048576, "more", -ENOSPC},     // and then an error
        {nullptr, 1048576, "", 0},
        {nullptr, 524288, std::string(1024, 'x'), -EIO},  // covers the failing sector
        {nullptr, 524801, "after", 5},
        {"0\n", 100, "late", -EACCES},
    };
    for (const Step &s : steps) {
        if (s.permission)
            board.write(PERMISSION, s.permission);
        EXPECT_EQ(write_at(fd, s.at, s.bytes), s.result) << s.at << " " << s.bytes.substr(0, 8);
    }
    EXPECT_EQ(kc_fsync(fd), 0);
    // Reads: the failing sector fails them too, the rest reads back.
    char buf[8] = {};
    ASSERT_EQ(kc_lseek(fd, 524795, SEEK_SET), 524795);
    errno = 0;
    EXPECT_EQ(kc_read(fd, buf, 8), -1);
    EXPECT_EQ(errno, EIO);
    ASSERT_EQ(kc_lseek(fd, 524801, SEEK_SET), 524801);
    EXPECT_EQ(kc_read(fd, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "after");
    kc_close(fd);

    std::string expected(1048576, '\0');
    expected.replace(0, 5, "hello");
    expected.replace(1048573, 3, "tai");
    expected.replace(524801, 5, "after");
    EXPECT_TRUE(board.read("/dev/mmcblk0") == expected);
    EXPECT_EQ(board.read("/board/mmcblk0.log"),
              "OPEN\n"
              "WRITE 0 5 -> refused: permission switch not 1\n"
              "WRITE 0 5 -> 5\n"
              "WRITE 1048573 5 -> 3\n"
              "WRITE 1048576 4 -> refused: at the card's end\n"
              "WRITE 1048576 0 -> 0\n"
              "WRITE 524288 1024 -> refused: failing sector\n"
              "WRITE 524801 5 -> 5\n"
              "WRITE 100 4 -> refused: permission switch not 1\n"
              "FSYNC\n"
              "READ 524795 8 -> refused: failing sector\n");
}
