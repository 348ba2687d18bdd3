// The request values are the device kernel's, on every build: each one is
// checked against its value on the device and, where the kernel encodes it,
// against the encoding of its direction, type, number and argument size.
// The records' layouts are checked where they are declared.
#include "kernel_controls.h"
#include "kernel_records.h"

#include <gtest/gtest.h>

namespace {

enum Direction : unsigned long { NONE = 1, READ = 2, WRITE = 4 };

// The encoding of the device's processor: 3 direction bits, 13 size bits.
constexpr unsigned long mips_request(unsigned long dir, char type, unsigned long nr, unsigned long size)
{
    return dir << 29 | size << 16 | static_cast<unsigned long>(type) << 8 | nr;
}

struct Request {
    const char *name;
    unsigned long value;
    unsigned long on_device;
    unsigned long encoded;  // 0: a plain number
};

const Request requests[] = {
    {"SOUND_MIXER_WRITE_VOLUME", SOUND_MIXER_WRITE_VOLUME, 0xc0044d00, mips_request(READ | WRITE, 'M', 0, 4)},
    {"SOUND_MIXER_WRITE_MIC", SOUND_MIXER_WRITE_MIC, 0xc0044d07, mips_request(READ | WRITE, 'M', 7, 4)},
    {"SNDCTL_DSP_SPEED", SNDCTL_DSP_SPEED, 0xc0045002, mips_request(READ | WRITE, 'P', 2, 4)},
    {"SNDCTL_DSP_SETFMT", SNDCTL_DSP_SETFMT, 0xc0045005, mips_request(READ | WRITE, 'P', 5, 4)},
    {"SNDCTL_DSP_CHANNELS", SNDCTL_DSP_CHANNELS, 0xc0045006, mips_request(READ | WRITE, 'P', 6, 4)},
    {"BLKFLSBUF", BLKFLSBUF, 0x20001261, mips_request(NONE, 0x12, 97, 0)},
    {"MEMGETINFO", MEMGETINFO, 0x40284D01, mips_request(READ, 'M', 1, sizeof(mtd_info_user))},
    {"MEMERASE", MEMERASE, 0x80104D02, mips_request(WRITE, 'M', 2, sizeof(erase_info_user))},
    {"MEMSETOOBSEL", MEMSETOOBSEL, 0x81E84D09, mips_request(WRITE, 'M', 9, sizeof(nand_oobinfo))},
    {"MEMGETOOBSEL", MEMGETOOBSEL, 0x41E84D0A, mips_request(READ, 'M', 10, sizeof(nand_oobinfo))},
    {"MEMGETBADBLOCK", MEMGETBADBLOCK, 0x80084D0B, mips_request(WRITE, 'M', 11, sizeof(loff_mtd_t))},
    {"MEMSETBADBLOCK", MEMSETBADBLOCK, 0x80084D0C, mips_request(WRITE, 'M', 12, sizeof(loff_mtd_t))},
    // The record holds two pointers: 20 bytes on the device.
    {"MEMWRITEPAGE", MEMWRITEPAGE, 0xC0144D14, mips_request(READ | WRITE, 'M', 20, 20)},
    {"FBIOGET_VSCREENINFO", FBIOGET_VSCREENINFO, 0x4600, 0},
    {"FBIOGET_FSCREENINFO", FBIOGET_FSCREENINFO, 0x4602, 0},
    {"FBIO_IPU_CLOSE", FBIO_IPU_CLOSE, 18090, 0},
    {"FM_CMD_PROBE", FM_CMD_PROBE, 0, 0},
    {"FM_CMD_PROBE_JAPAN", FM_CMD_PROBE_JAPAN, 1, 0},
    {"FM_CMD_SET_FREQ", FM_CMD_SET_FREQ, 2, 0},
    {"FM_CMD_SET_VOLUME", FM_CMD_SET_VOLUME, 3, 0},
    {"FM_CMD_POWER_ON", FM_CMD_POWER_ON, 6, 0},
    {"FM_CMD_POWER_OFF", FM_CMD_POWER_OFF, 7, 0},
    {"FM_CMD_SET_AUDIO", FM_CMD_SET_AUDIO, 8, 0},
    {"FM_CMD_SET_SIGNAL", FM_CMD_SET_SIGNAL, 9, 0},
};

}  // namespace

TEST(KernelRequests, EveryRequestHasTheDevicesValue)
{
    for (const Request &r : requests) {
        EXPECT_EQ(r.value, r.on_device) << r.name;
        if (r.encoded) {
            EXPECT_EQ(r.value, r.encoded) << r.name << ": direction, size, type or number";
        }
    }
    EXPECT_EQ(AFMT_S16_LE, 16);
}
