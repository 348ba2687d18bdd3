/*
 * Saves launcher settings as a text file with a separate checksum file and reads them back in two
 * ways: through launcher_read, and through the sys getters that other programs use. The checksum
 * ties the two files together, so a missing or altered half makes the reader fall back to
 * defaults. A save goes through a second pair of files under new names, and the last test lays out
 * the states an interrupted save can leave and lets launcher_recover settle them. TestBoard holds
 * the files, so what one case leaves behind matters to the next case on the same board.
 */
#include "launcher_file.h"
#include "program.h"
#include "sealed_files.h"
#include "settings.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Samples differ only in the language. The other values all differ from the defaults used below,
// so a reader that fell back to the defaults cannot pass for one that read the file.
LauncherSettings sample(int language)
{
    return {language, "/usr/local/dmenu/wallpapers/dusk.png", "/usr/local/dmenu/resources/sounds/s3/", 80, 15,
            "#FFB254", 35};
}

// True when neither temporary file is left, which must hold after a finished save and after
// recovery.
bool no_new_files(const TestBoard &board)
{
    return !board.exists(LAUNCHER_FILE_NEW) && !board.exists(LAUNCHER_CRC_FILE_NEW);
}

}  // namespace

TEST(HomeLauncherFile, TheSavedPairHoldsTheLinesAndChecksumThatTheProgramsRead)
{
    TestBoard board;
    ASSERT_EQ(launcher_save(sample(LANG_RUSSIAN)), 0);
    const std::string expected = "Theme = \"zova_rus\"\n"
                                 "Background = \"/usr/local/dmenu/wallpapers/dusk.png\"\n"
                                 "Sound = \"/usr/local/dmenu/resources/sounds/s3/\"\n"
                                 "Bright = 80\n"
                                 "DimmerDelay = 15\n"
                                 "FontColor = \"#FFB254\"\n"
                                 "SndVol = 35\n";
    EXPECT_EQ(board.read(LAUNCHER_FILE), expected);
    // The checksum covers the exact bytes of the text, down to the last newline, so a change in
    // spacing or line order changes this file too.
    EXPECT_EQ(board.read(LAUNCHER_CRC_FILE), le32(crc_of(expected)));
    EXPECT_TRUE(no_new_files(board));

    // A program that checks the pair reads every setting back.
    program_select(PROGRAM_TUNOVA_SET);
    // Loads the saved pair for the selected program; the getters below are then compared with the
    // values in the file.
    sys_init();
    EXPECT_STREQ(get_sys_background_dir(), "/usr/local/dmenu/wallpapers/dusk.png");
    EXPECT_STREQ(get_sys_sound_dir(), "/usr/local/dmenu/resources/sounds/s3/");
    EXPECT_EQ(get_sys_bklight(), 80);
    // The file holds 15 and the getter returns it times 1000.
    EXPECT_EQ(get_sys_bklight_time(), 15000);
    EXPECT_EQ(get_sys_volume(), 35);
    SDL_Color *c = get_sys_text_color();
    // The hex digits taken in pairs: FF is 255, B2 is 178 and 54 is 84.
    EXPECT_EQ((std::vector<int>{c->r, c->g, c->b}), (std::vector<int>{255, 178, 84}));
    EXPECT_EQ(get_sys_language(), LANG_RUSSIAN);
    // Undoes the selection made above so that it does not carry over into later tests in the same
    // process.
    program_select(PROGRAM_NONE);
}

TEST(HomeLauncherFile, EveryLanguageSavedIsTheLanguageTheProgramsFind)
{
    TestBoard board;
    for (int language : {LANG_ENGLISH, LANG_CHINESE, LANG_JAPANESE, LANG_SPANISH, LANG_RUSSIAN}) {
        ASSERT_EQ(launcher_save(sample(language)), 0);
        // There is no sys_init between the save and this call, so the getter has to give the
        // language of the newest save and not one remembered from the previous round.
        EXPECT_EQ(get_sys_language(), language);
        LauncherSettings back = launcher_read();
        // Comparing the texts compares all the saved fields at once.
        EXPECT_EQ(launcher_text(back), launcher_text(sample(language))) << language;
    }
}

TEST(HomeLauncherFile, AMissingOrDamagedPairReadsAsTheDefaultsAndASaveMendsIt)
{
    TestBoard board;
    const std::string defaults = launcher_text(
        {LANG_CHINESE, "/usr/local/dmenu/wallpapers/wallp.png", "/usr/local/dmenu/resources/sounds/s2/", 60, 60,
         "#00FF00", 60});
    struct Case {
        const char *what;
        bool has_file, has_crc, damaged;
    } cases[] = {
        {"no pair", false, false, false},
        {"no checksum file", true, false, false},
        {"no settings file", false, true, false},
        {"a changed byte", true, true, true},
    };
    for (const Case &c : cases) {
        // Each round ends with a good save, so both files must go before the next broken state is
        // set up.
        board.remove(LAUNCHER_FILE);
        board.remove(LAUNCHER_CRC_FILE);
        std::string text = launcher_text(sample(LANG_SPANISH));
        // Must come before the byte is changed: the checksum then belongs to "Bright = 80" while
        // the file says "Bright = 90". That text is still well formed, so only the checksum gives
        // the damage away.
        if (c.has_crc)
            board.write(LAUNCHER_CRC_FILE, le32(crc_of(text)));
        if (c.damaged)
            text[text.find("80")] = '9';
        if (c.has_file)
            board.write(LAUNCHER_FILE, text);
        EXPECT_EQ(launcher_text(launcher_read()), defaults) << c.what;
        // Saving must work from each broken state, including the one where only one file of the
        // pair exists.
        ASSERT_EQ(launcher_save(sample(LANG_SPANISH)), 0) << c.what;
        EXPECT_EQ(launcher_text(launcher_read()), launcher_text(sample(LANG_SPANISH))) << c.what;
    }
}

// The board after a cut at each point of a save, and what the home's start
// makes of it.
TEST(HomeLauncherFile, RecoveryAfterACutLeavesTheOldPairOrTheNewOne)
{
    const std::string old_text = launcher_text(sample(LANG_ENGLISH));
    const std::string new_text = launcher_text(sample(LANG_JAPANESE));
    // The rows follow the steps of a save: write both new files, remove the old settings file,
    // rename the checksum, rename the settings. Removing the old settings file is the turning
    // point. While it exists the old pair stands, even if the new files are complete; once it is
    // gone the new pair is finished. In the fourth row the new text has to be matched with a
    // checksum that already has its final name.
    struct Case {
        const char *what;
        const char *file, *crc, *file_new, *crc_new;  // "old", "new", "half" or null (missing)
        const char *result;                            // the pair afterwards: "old", "new" or null (none)
    } cases[] = {
        {"cut while writing the new files", "old", "old", "half", nullptr, "old"},
        {"cut before removing the old file", "old", "old", "new", "new", "old"},
        {"cut after removing the old file", nullptr, "old", "new", "new", "new"},
        {"cut after renaming the checksum", nullptr, "new", "new", nullptr, "new"},
        {"cut after the last rename", "new", "new", nullptr, nullptr, "new"},
        {"first save cut while writing", nullptr, nullptr, "new", "half", nullptr},
    };
    for (const Case &c : cases) {
        // A fresh board for each row, so no file from the row before can take part in the
        // recovery.
        TestBoard board;
        auto put = [&](const char *path, const char *which, bool crc) {
            if (!which)
                return;
            // "half" also selects the new text here, since a cut write only ever concerns the new
            // files; its bytes are shortened below.
            std::string text = std::string(which) == "old" ? old_text : new_text;
            std::string bytes = crc ? le32(crc_of(text)) : text;
            if (std::string(which) == "half")
                bytes = bytes.substr(0, bytes.size() / 2);
            board.write(path, bytes);
        };
        put(LAUNCHER_FILE, c.file, false);
        put(LAUNCHER_CRC_FILE, c.crc, true);
        put(LAUNCHER_FILE_NEW, c.file_new, false);
        put(LAUNCHER_CRC_FILE_NEW, c.crc_new, true);
        launcher_recover();
        EXPECT_TRUE(no_new_files(board)) << c.what;
        // With no earlier pair and a half-written checksum there is nothing to finish, so the new
        // text must be dropped and not taken over as settings.
        if (!c.result) {
            EXPECT_FALSE(board.exists(LAUNCHER_FILE)) << c.what;
            continue;
        }
        std::string text = std::string(c.result) == "old" ? old_text : new_text;
        // Text and checksum are both compared with the same save, because an old file beside a new
        // checksum would read as damaged.
        EXPECT_EQ(board.read(LAUNCHER_FILE), text) << c.what;
        EXPECT_EQ(board.read(LAUNCHER_CRC_FILE), le32(crc_of(text))) << c.what;
    }
}
