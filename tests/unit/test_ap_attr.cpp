/*
 * Checks how the player's saved attributes (volume, effect, equaliser, play mode and a reserved
 * field) are read from a sealed file, kept in the ap_attr record and written back. Each test gets
 * its own board, plants a good, damaged, short or special file, runs the start-up calls and
 * compares record, file and printed text. The order matters: a program is selected first,
 * ap_init_attr() makes the record, and only then is the file read or saved. TearDown drops the
 * record and the program choice, since both outlive a test.
 */
#include "ap_attr.h"
#include "crc.h"
#include "player_state.h"
#include "program.h"
#include "special_files.h"
#include "sealed_files.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Takes the values in the order in which attr_file() lists them. The ASSERT leaves only this
// helper, so a missing record is not dereferenced, but the calling test runs on.
void expect_record(int32_t vol, int32_t effect, int32_t eq, int32_t playmode, int32_t reserved)
{
    ASSERT_NE(ap_attr, nullptr);
    EXPECT_EQ(ap_attr->vol, vol);
    EXPECT_EQ(ap_attr->effect, effect);
    EXPECT_EQ(ap_attr->eq, eq);
    EXPECT_EQ(ap_attr->playmode, playmode);
    EXPECT_EQ(ap_attr->reserved, reserved);
}

class Attributes : public testing::Test {
protected:
    void SetUp() override
    {
        player_state_reset();
        std::filesystem::create_directories(board.path("/usr/etc/ap"));
    }
    void TearDown() override
    {
        // The board is a member and is destroyed after TearDown, so its tree is still there while
        // the record is dropped.
        ap_deinit_attr();
        program_select(PROGRAM_NONE);
    }

    // Names the program as it does at start: the player saves the volume it
    // plays at.
    static void select(ProgramId program)
    {
        program_select(program);
        if (program == PROGRAM_TUNOVA)
            ap_attr_save_current_volume();
    }

    // What both programs do at start: the check and the read, in one read
    // of the file.
    void start_up()
    {
        ASSERT_EQ(ap_init_attr(), 0);
        ap_read_sealed_attr(AP_ATTR_FILE);
    }

    TestBoard board;
};

TEST_F(Attributes, FreshDeviceUsesTheDefaultsAndOneVolumeStepWritesTheSealedFile)
{
    select(PROGRAM_TUNOVA);
    start_up();
    expect_record(15, 0, 0, 1, 0);
    EXPECT_EQ(get_ap_playmode(), 1);

    ap_set_cur_vol(16);
    // The result counts the record alone, five fields of 4 bytes; the checksum that follows it in
    // the file is not included.
    ASSERT_EQ(WriteApAttr(AP_ATTR_FILE), 20);
    EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({16, 0, 0, 1, 0}));
    expect_record(16, 0, 0, 1, 0);
    EXPECT_FALSE(board.exists("/usr/etc/ap/ap_attr.ini.tmp"));
}

TEST_F(Attributes, EachProgramWritesItsOwnVolume)
{
    const struct {
        ProgramId program;
        int32_t vol_written;
    } cases[] = {
        {PROGRAM_TUNOVA, 16},      // the player's current step
        {PROGRAM_TUNOVA_SET, 22},  // the volume read at start, unchanged
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        board.write(AP_ATTR_FILE, attr_file({22, 2, 4, 2, 7}));
        select(c.program);
        start_up();
        // Both programs are given step 16, but only the player writes it. The settings program
        // keeps the 22 it read, while the new play mode 3 is saved by both.
        ap_set_cur_vol(16);
        set_ap_playmode(3);

        ASSERT_EQ(WriteApAttr(AP_ATTR_FILE), 20);
        EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({c.vol_written, 2, 4, 3, 7}));
        // Read again at the next start.
        start_up();
        expect_record(c.vol_written, 2, 4, 3, 7);
    }
}

TEST_F(Attributes, StoredValuesAreReadAsTheyStand)
{
    // No range check: the player limits the volume itself.
    board.write(AP_ATTR_FILE, attr_file({45, 5, 7, 4, -2}));
    start_up();
    expect_record(45, 5, 7, 4, -2);
    EXPECT_EQ(get_ap_effect(), 5);
    EXPECT_EQ(get_ap_eq(), 7);
    EXPECT_EQ(get_ap_playmode(), 4);
}

TEST_F(Attributes, DamagedFileIsDeletedAndTheDefaultsUsed)
{
    const std::string good = attr_file({22, 2, 4, 2, 7});
    // One offset for each part of the file: 0 is in the volume, 13 in the play mode (bytes 12 to
    // 15) and 22 in the checksum after the 20 bytes of record.
    for (size_t at : {size_t(0), size_t(13), size_t(22)}) {
        SCOPED_TRACE(at);
        std::string damaged = good;
        // Flipping a single bit is the smallest damage there is, and the checksum has to notice
        // it.
        damaged[at] = char(damaged[at] ^ 0x01);
        board.write(AP_ATTR_FILE, damaged);
        start_up();
        expect_record(15, 0, 0, 1, 0);
        EXPECT_FALSE(board.exists(AP_ATTR_FILE));
    }
}

TEST_F(Attributes, SpecialFilesGiveTheDefaultsAndASaveReplacesThem)
{
    select(PROGRAM_TUNOVA);
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        SpecialFile planted(board, AP_ATTR_FILE, kind, attr_file({22, 2, 4, 2, 7}));
        start_up();
        expect_record(15, 0, 0, 1, 0);
        int result = 0;
        // Unlike the start-up read, a direct ReadApAttr() reports the failure, and it leaves the
        // record at the defaults.
        EXPECT_EQ(captured_stdout([&] { result = ReadApAttr(AP_ATTR_FILE); }),
                  "Create the file or open the file fail,when read file!\n");
        EXPECT_EQ(result, -1);
        expect_record(15, 0, 0, 1, 0);

        // The save renames its file over a FIFO or a link; a folder stays.
        ap_set_cur_vol(16);
        captured_stdout([&] { result = WriteApAttr(AP_ATTR_FILE); });
        if (kind == Special::directory) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(std::filesystem::is_directory(board.path(AP_ATTR_FILE)));
        } else {
            EXPECT_EQ(result, 20);
            EXPECT_EQ(board.read(AP_ATTR_FILE), attr_file({16, 0, 0, 1, 0}));
        }
        // Drops the record holding this round's values, so that the next kind of file starts
        // without one.
        ap_deinit_attr();
    }
}

TEST_F(Attributes, ShortFileWithAGoodChecksumFailsTheReadKeepingTheRest)
{
    // 12 bytes of content and their checksum: 16 bytes arrive.
    const std::string content = le32(9) + le32(1) + le32(6);
    const struct {
        const char *how;
        int (*read)();
    } ways[] = {
        {"checked, then read", [] { return check_crc_file(AP_ATTR_FILE) == 0 ? ReadApAttr(AP_ATTR_FILE) : -2; }},
        {"in one read", [] { return ap_read_sealed_attr(AP_ATTR_FILE); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        board.write(AP_ATTR_FILE, sealed(content));
        ASSERT_EQ(ap_init_attr(), 0);
        std::string said;
        int result = 0;
        said = captured_stdout([&] { result = way.read(); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(said, "CRC OK!\n");
        // The three fields that arrived are kept although the read fails: 9, 1 and 6 are the
        // numbers sealed above.
        EXPECT_EQ(ap_attr->vol, 9);
        EXPECT_EQ(ap_attr->effect, 1);
        EXPECT_EQ(ap_attr->eq, 6);
        EXPECT_EQ(ap_attr->reserved, 0);  // never reached
        EXPECT_TRUE(board.exists(AP_ATTR_FILE));
    }
}

TEST_F(Attributes, FailuresAreReportedAndTheRecordStaysInUse)
{
    program_select(PROGRAM_TUNOVA);
    ASSERT_EQ(ap_init_attr(), 0);
    int result = 0;
    EXPECT_EQ(captured_stdout([&] { result = ReadApAttr(AP_ATTR_FILE); }),
              "Create the file or open the file fail,when read file!\n");
    EXPECT_EQ(result, -1);

    // Without its folder the save has nowhere to create a file, so it fails whatever rights the
    // test runs with.
    std::filesystem::remove_all(board.path("/usr/etc/ap"));
    ap_set_cur_vol(16);
    EXPECT_EQ(captured_stdout([&] { result = WriteApAttr(AP_ATTR_FILE); }),
              "Create the file or open the file fail,when write file!\n");
    EXPECT_EQ(result, -1);
    expect_record(15, 0, 0, 1, 0);

    // Without a record: nothing is read or written, the getters give the defaults.
    ap_deinit_attr();
    std::filesystem::create_directories(board.path("/usr/etc/ap"));
    EXPECT_EQ(WriteApAttr(AP_ATTR_FILE), -1);
    EXPECT_FALSE(board.exists(AP_ATTR_FILE));
    EXPECT_EQ(get_ap_playmode(), 1);
    // With no record there is nowhere to keep the 3, so the getter goes on giving the default 1.
    set_ap_playmode(3);
    EXPECT_EQ(get_ap_playmode(), 1);
}

}  // namespace
