// The board's FM tuner: stations from its stations file, what it was told
// kept in its state file, every request in its log.
#include "board.h"
#include "kernel_controls.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

// The driver gets the address of the local copy, so a caller sees only the return value: -1 for a
// failure, otherwise 0 or, for a probe, whether a station was found.
int value_request(int fd, unsigned long request, int value)
{
    return kc_ioctl(fd, request, &value);
}

}  // namespace

TEST(BoardTuner, RequestsBeforePowerOnFailAndFourAndFiveAreRefused)
{
    TestBoard board;
    int fd = kc_open("/dev/fm_rda5807p", O_RDWR);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(value_request(fd, FM_CMD_SET_FREQ, 875), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(value_request(fd, FM_CMD_PROBE, 875), -1);
    // Power comes first: the same kind of request that gave EIO above is accepted after this one.
    EXPECT_EQ(kc_ioctl(fd, FM_CMD_POWER_ON, nullptr), 0);
    for (unsigned long refused : {4UL, 5UL}) {
        errno = 0;
        EXPECT_EQ(value_request(fd, refused, 1), -1) << refused;
        EXPECT_EQ(errno, EINVAL) << refused;
    }
    errno = 0;
    // The tuner is on here, so the error is about the missing value (EFAULT) and not about the
    // power (EIO).
    EXPECT_EQ(kc_ioctl(fd, FM_CMD_SET_FREQ, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(value_request(fd, FM_CMD_SET_FREQ, 875), 0);
    EXPECT_EQ(kc_ioctl(fd, FM_CMD_POWER_OFF, nullptr), 0);
    EXPECT_EQ(value_request(fd, FM_CMD_SET_AUDIO, 1), -1);
    kc_close(fd);
    // Failed and refused requests are logged in order beside the accepted ones, each with its
    // reason.
    EXPECT_EQ(board.read("/board/tuner.log"),
              "SET_FREQ 875 while powered off\nPROBE 875 while powered off\nPOWER_ON\nREFUSED 4\nREFUSED 5\n"
              "SET_FREQ without a value\nSET_FREQ 875\nPOWER_OFF\nSET_AUDIO 1 while powered off\n");
    EXPECT_EQ(board_state_get("tuner", "power"), "0");
    EXPECT_EQ(board_state_get("tuner", "channel"), "875");
}

// The two probe requests cover different channels. 776 and 865 are found only by PROBE_JAPAN and
// 901 only by PROBE, however low the threshold. The line that is no station doesn't end the list,
// as 776 comes after it and is still found.
TEST(BoardTuner, AProbeFindsAStationWhereItsStrengthReachesTheThreshold)
{
    TestBoard board;
    board.write("/board/tuner.stations", "875 3\n901 2\n968 1\nnot a station\n776 3\n1081 3\n865 3\n");
    struct Case {
        unsigned long request;
        int threshold;  // 0: never set (2)
        int channel;
        int found;
    } cases[] = {
        {FM_CMD_PROBE, 0, 901, 1},        {FM_CMD_PROBE, 0, 968, 0},       {FM_CMD_PROBE, 1, 968, 1},
        {FM_CMD_PROBE, 3, 901, 0},        {FM_CMD_PROBE, 3, 875, 1},       {FM_CMD_PROBE, 2, 902, 0},
        {FM_CMD_PROBE, 1, 776, 0},        {FM_CMD_PROBE, 1, 1081, 0},      {FM_CMD_PROBE, 1, 865, 0},
        {FM_CMD_PROBE_JAPAN, 3, 776, 1},  {FM_CMD_PROBE_JAPAN, 3, 875, 1}, {FM_CMD_PROBE_JAPAN, 1, 901, 0},
        {FM_CMD_PROBE_JAPAN, 1, 865, 1},
    };
    int fd = kc_open("/dev/fm_rda5807p", O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(kc_ioctl(fd, FM_CMD_POWER_ON, nullptr), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.request) + " " + std::to_string(c.channel) + " at " + std::to_string(c.threshold));
        // Rewriting the state with the device open drops the threshold of the case before, so the
        // default of 2 applies again: 901 with strength 2 is found, 968 with strength 1 isn't. The
        // power has to stay in the file, or the probe would fail.
        board.write("/board/tuner", "power=1\n");
        if (c.threshold) {
            ASSERT_EQ(value_request(fd, FM_CMD_SET_SIGNAL, c.threshold), 0);
        }
        EXPECT_EQ(value_request(fd, c.request, c.channel), c.found);
        EXPECT_EQ(board_state_get("tuner", "channel"), std::to_string(c.channel)) << "the probe tunes the channel";
    }
    kc_close(fd);
    EXPECT_NE(board.read("/board/tuner.log").find("PROBE_JAPAN 776 found\n"), std::string::npos);
}

TEST(BoardTuner, StateKeepsWhatTheTunerWasToldAcrossOpens)
{
    TestBoard board;
    int fd = kc_open("/dev/fm_rda5807p", O_RDWR);
    ASSERT_GE(fd, 0);
    kc_ioctl(fd, FM_CMD_POWER_ON, nullptr);
    value_request(fd, FM_CMD_SET_FREQ, 1017);
    value_request(fd, FM_CMD_SET_AUDIO, 1);
    value_request(fd, FM_CMD_SET_SIGNAL, 3);
    value_request(fd, FM_CMD_SET_VOLUME, 1);
    kc_close(fd);
    EXPECT_EQ(board.read("/board/tuner"), "power=1\nchannel=1017\naudio=1\nthreshold=3\nvolume=1\n");
    // No POWER_ON follows this open: closing the device doesn't switch the tuner off.
    fd = kc_open("/dev/fm_rda5807p", O_RDWR);
    EXPECT_EQ(value_request(fd, FM_CMD_SET_AUDIO, 0), 0) << "still powered";
    kc_close(fd);
    EXPECT_EQ(board_state_get("tuner", "audio"), "0");
}
