#include "board.h"
#include "kernel_controls.h"
#include "test_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(KernelControls, AbsolutePathsLieUnderTheBoardRoot)
{
    TestBoard board;
    EXPECT_EQ(kc_path("/proc/jz/battery"), board.root() + "/proc/jz/battery");
    EXPECT_EQ(kc_path("../share/x.bin"), "../share/x.bin");
    EXPECT_EQ(kc_path("table/x.bin"), "table/x.bin");
    // A path the board handed out already is not taken under the root twice.
    std::string inside = board.root() + "/mnt/memory/a.mp3";
    EXPECT_EQ(kc_path(inside.c_str()), inside);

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
    EXPECT_EQ(kc_ioctl(fd, 0x1234, &word), -1);
    kc_close(fd);
    EXPECT_EQ(board_state_get("mixer", "volume"), "25700");
    EXPECT_EQ(board.read("/board/mixer.log"), "WRITE_VOLUME 25700\nUNKNOWN 4660\n");
}

TEST(KernelControls, RequestsToPlainFilesFail)
{
    TestBoard board;
    int fd = kc_open("/proc/jz/battery", O_RDONLY);
    ASSERT_GE(fd, 0);
    int word = 0;
    EXPECT_EQ(kc_ioctl(fd, SOUND_MIXER_WRITE_VOLUME, &word), -1);
    kc_close(fd);
}

TEST(KernelControls, CommandsRunOnTheBoard)
{
    TestBoard board;
    board.write("/sys/class/mmc_host/mmc0/device/permission", "0\n");
    board.write("/usr/bin/greet.sh", "#!/bin/sh\necho \"$1\"\n");
    chmod(board.path("/usr/bin/greet.sh").c_str(), 0755);
    EXPECT_EQ(kc_system("/usr/bin/greet.sh hello > /greeting"), 0);
    EXPECT_EQ(board.read("/greeting"), "hello\n");
    EXPECT_EQ(kc_system("echo 1 > /sys/class/mmc_host/mmc0/device/permission"), 0);
    EXPECT_EQ(board.read("/sys/class/mmc_host/mmc0/device/permission"), "1\n");
    EXPECT_EQ(board.read("/board/commands.log"),
              "/usr/bin/greet.sh hello > /greeting\necho 1 > /sys/class/mmc_host/mmc0/device/permission\n");
}
