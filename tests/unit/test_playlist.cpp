/*
 * Checks how a playlist is built from the path of one track, and how the play modes move through
 * it. The tests put empty files on a TestBoard, pass a track's path to ap_filelist_init through
 * start(), and read back the entries, the current index and the printed lines. After that
 * repeat_mod makes a move, whose effect shows in the index and in flags such as change_flag and
 * isStop. The list and the flags are global, so the fixture resets the state before each test and
 * frees the list afterwards.
 */
#include "ap_attr.h"
#include "player_state.h"
#include "playlist.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// File names are appended directly, so the slash at the end is needed.
const std::string MUSIC = "/mnt/sd/music/";

class Playlist : public testing::Test {
protected:
    void SetUp() override
    {
        player_state_reset();
        ASSERT_EQ(ap_init_attr(), 0);
    }
    void TearDown() override
    {
        // The list goes before the attributes, the reverse of the order in which they were set up.
        ap_deinit_filelist();
        ap_deinit_attr();
    }

    // Empty files, and directories for names ending in "/".
    void put(const std::string &dir, const std::vector<std::string> &names)
    {
        // A name must not be empty, because back() looks at its last character. The files need no
        // content, since the playlist goes by name and type.
        for (const std::string &name : names) {
            if (name.back() == '/')
                std::filesystem::create_directories(board.path(dir + name));
            else
                board.write(dir + name, "");
        }
    }

    // Builds the playlist as the player does from its argument; what it printed.
    std::string start(const std::string &device_path)
    {
        argument = device_path;
        // The track is argv[0] with a count of 1; no program name comes before it. The strings of
        // an argv are writable, hence data() on a string that the fixture owns.
        char *argv[] = {argument.data(), nullptr};
        return captured_stdout([&] { ap_filelist_init(1, argv); });
    }

    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        for (int i = 0; i < get_total_num(); ++i)
            names.push_back(get_entry_name(i));
        return names;
    }

    TestBoard board;
    std::string argument;  // fileName points into it
};

using Names = std::vector<std::string>;

TEST_F(Playlist, ExampleDirectoryKeepsThePlayableFilesAndStartsAtTheGivenOne)
{
    // The directory "x.mp3" has a playable name and must still be left out, along with the picture
    // and the text file.
    put(MUSIC, {"a.MP3", "b.mp3", "c.flac", "cover.jpg", "notes.txt", "x.mp3/"});
    std::string out = start(MUSIC + "b.mp3");

    EXPECT_EQ(entries(), (Names{"a.MP3", "b.mp3", "c.flac"}));
    EXPECT_EQ(get_cur_index(), 1);
    EXPECT_STREQ(get_dir_name(), "/mnt/sd/music/");
    EXPECT_STREQ(get_ap_cur_filename(), "/mnt/sd/music/b.mp3");
    EXPECT_EQ(out, "ap total_num = 3 curindex = 1\n"
                   "dirNAME  = /mnt/sd/music/\n"
                   "cur file name = /mnt/sd/music/b.mp3\n");

    // One step forward by hand goes from index 1 to 2, and get_tmp_name then gives the full path
    // of the new track.
    repeat_mod(1, 1);
    EXPECT_STREQ(get_tmp_name(), "/mnt/sd/music/c.flac");
}

// The entry's type decides; a link is what it points to.
TEST_F(Playlist, LinksCountAsWhatTheyPointTo)
{
    put(MUSIC, {"a.mp3", "d/"});
    namespace fs = std::filesystem;
    // The first argument is the target and the second is the link. Nothing named "gone" exists, so
    // the last link points nowhere and is left out, as is the link to a directory, despite their
    // playable names.
    fs::create_symlink(board.path(MUSIC + "a.mp3"), board.path(MUSIC + "file-link.mp3"));
    fs::create_symlink(board.path(MUSIC + "d"), board.path(MUSIC + "dir-link.mp3"));
    fs::create_symlink(board.path(MUSIC + "gone"), board.path(MUSIC + "dangling.mp3"));
    start(MUSIC + "a.mp3");
    EXPECT_EQ(entries(), (Names{"a.mp3", "file-link.mp3"}));
}

TEST_F(Playlist, StartFileIsFoundWithoutRegardToCase)
{
    put(MUSIC, {"a.MP3", "b.mp3", "c.flac"});
    const struct {
        const char *argument;
        // A file that is not in the list starts the playlist at its first entry, as "gone.mp3"
        // shows.
        int index;
    } cases[] = {{"b.mp3", 1}, {"B.MP3", 1}, {"a.mp3", 0}, {"C.Flac", 2}, {"gone.mp3", 0}};
    for (const auto &c : cases) {
        // The list is built anew in each round without being freed by the test, so
        // ap_filelist_init has to replace the one before.
        start(MUSIC + c.argument);
        EXPECT_EQ(get_cur_index(), c.index) << c.argument;
    }
}

TEST_F(Playlist, ExtensionMustBeTheStartOfAPlayableOne)
{
    // What follows the last dot, in either case, must be the beginning of a playable extension. So
    // "mp" passes as the start of "mp3", and so does the empty one of "song.", while "mp3x" is too
    // long, "mp4" differs, and a name without a dot has none.
    const struct {
        const char *name;
        int playable;
    } cases[] = {
        {"song.mp3", 1}, {"SONG.MP3", 1}, {"a.wav", 1},   {"a.WMA", 1},      {"a.ape", 1},
        {"a.flac", 1},   {"a.ogg", 1},    {"a.m4a", 1},   {"a.Aac", 1},      {"song.mp", 1},
        {"song.fla", 1}, {"song.m", 1},   {"song.", 1},   {"song.txt.ogg", 1}, {"song.mp4", 0},
        {"song.mp3x", 0}, {"song.ogg.txt", 0}, {"song", 0}, {"cover.jpg", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ap_playable_name(c.name), c.playable) << c.name;

    // The same rule must hold when the list is built, not only in the direct call.
    put(MUSIC, {"song.mp", "song.mp4"});
    start(MUSIC + "song.mp");
    EXPECT_EQ(entries(), (Names{"song.mp"}));
}

TEST_F(Playlist, NamesSortAsSignedBytesAfterFoldingUpperCase)
{
    // "歌" is 0xE6 0xAD 0x8C: negative bytes come before every ASCII one.
    put(MUSIC, {"Zed.mp3", "Banana.mp3", ".hidden.mp3", "apple.mp3", "ab.mp3", "ab歌.mp3", "_x.mp3", "歌.mp3"});
    start(MUSIC + "apple.mp3");
    // Folding goes to lower case, which puts "_" (95) before "a" (97); upper-case letters would
    // come before it. The first byte of "歌" is 0xE6, or -26 as a signed byte, so "ab歌.mp3" comes
    // before "ab.mp3", whose third byte is "." (46).
    EXPECT_EQ(entries(), (Names{"歌.mp3", "_x.mp3", "ab歌.mp3", "ab.mp3", "apple.mp3", "Banana.mp3", "Zed.mp3",
                                ".hidden.mp3"}));
    EXPECT_EQ(get_cur_index(), 4);
}

TEST_F(Playlist, OrderOfDirectoriesHiddenNamesAndPrefixes)
{
    // The end of a name compares as 0. After "ab", the high byte of the longer name is -26 and
    // comes before that end, while the "c" of "abc" is 99 and comes after it.
    const struct {
        const char *a;
        bool a_dir;
        const char *b;
        bool b_dir;
        int sign;
    } cases[] = {
        {"z", true, "a", false, -1},          // directories first
        {"a", false, "z", true, 1},
        {"ABC", false, "abc", false, 0},
        {"ab", false, "ab\xE6\xAD\x8C", false, 1},  // a longer name going on with a high byte comes first
        {"abc", false, "ab", false, 1},
        {".a", false, "b", false, 1},         // hidden names after all others
        {"b", false, ".a", false, -1},
        {"..", true, ".a", false, -1},        // ".." first among them
        {".a", false, "..", true, 1},
        {".b", false, ".A", false, 1},
    };
    for (const auto &c : cases) {
        int order = ap_name_order(c.a, c.a_dir, c.b, c.b_dir);
        // Only the sign of the order is fixed, so the result is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// What a move leads to: CHANGE sets change_flag and playing goes on, STOP sets isStop and clears
// isPlaying, and NOTHING leaves the index and these flags alone.
enum Outcome { CHANGE, STOP, NOTHING };

TEST_F(Playlist, PlayModesChooseTheNextTrack)
{
    put(MUSIC, {"t0.mp3", "t1.mp3", "t2.mp3"});
    const int NEXT = 1, PREV = 0, MANUAL = 1, ENDED = 0;
    // The modes differ in what happens at the end of a track: from the last one LOOP goes on to
    // the first and ORDER stops, while SINGLE_REPEAT plays the same track again and SINGLE stops
    // on it. A move by hand goes one track on or back in these modes, and ORDER and SINGLE also
    // wrap around then, from 2 to 0 and from 0 to 2. The values 5 and -1 are no modes and must do
    // nothing.
    const struct {
        int mode, direction, manual, from, to;
        Outcome outcome;
    } cases[] = {
        {PLAYMODE_LOOP, NEXT, ENDED, 2, 0, CHANGE},
        {PLAYMODE_LOOP, NEXT, MANUAL, 1, 2, CHANGE},
        {PLAYMODE_LOOP, PREV, MANUAL, 0, 2, CHANGE},
        {PLAYMODE_ORDER, NEXT, ENDED, 0, 1, CHANGE},
        {PLAYMODE_ORDER, NEXT, ENDED, 2, 2, STOP},
        {PLAYMODE_ORDER, NEXT, MANUAL, 2, 0, CHANGE},
        {PLAYMODE_ORDER, PREV, MANUAL, 0, 2, CHANGE},
        {PLAYMODE_SINGLE_REPEAT, NEXT, ENDED, 1, 1, CHANGE},
        {PLAYMODE_SINGLE_REPEAT, NEXT, MANUAL, 1, 2, CHANGE},
        {PLAYMODE_SINGLE_REPEAT, PREV, MANUAL, 1, 0, CHANGE},
        {PLAYMODE_SINGLE, NEXT, ENDED, 1, 1, STOP},
        {PLAYMODE_SINGLE, NEXT, MANUAL, 2, 0, CHANGE},
        {PLAYMODE_SINGLE, PREV, MANUAL, 0, 2, CHANGE},
        {5, NEXT, MANUAL, 1, 1, NOTHING},
        {-1, NEXT, ENDED, 1, 1, NOTHING},
    };
    for (const auto &c : cases) {
        std::string from = "t" + std::to_string(c.from) + ".mp3";
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.direction ? " next" : " previous") +
                     (c.manual ? " by hand" : " at the end") + " from " + from);
        // The reset comes first, so that flags left by the round before are not taken for this
        // one's. isPlaying is set last, so that a stop shows as a change from 1 to 0.
        player_state_reset();
        set_ap_playmode(c.mode);
        start(MUSIC + from);
        isPlaying = 1;

        repeat_mod(c.direction, c.manual);

        EXPECT_EQ(get_cur_index(), c.to);
        EXPECT_EQ(change_flag, c.outcome == CHANGE);
        EXPECT_EQ(isStop, c.outcome == STOP);
        EXPECT_EQ(isPlaying, c.outcome != STOP);
        EXPECT_EQ(isPause, 0);
    }
}

TEST_F(Playlist, ShuffleMovesByTheNumberDrawnFromTheSecond)
{
    put(MUSIC, {"t0.mp3", "t1.mp3", "t2.mp3", "t3.mp3", "t4.mp3", "t5.mp3", "t6.mp3"});
    set_ap_playmode(PLAYMODE_SHUFFLE);
    for (int attempt = 0; attempt < 5; ++attempt) {
        start(MUSIC + "t3.mp3");
        // Seeding with the current second and drawing once gives the number that repeat_mod has to
        // draw within the same second, in each of the three moves.
        time_t second = time(nullptr);
        srand(unsigned(second));
        int r = rand() % 7;

        int after[3];
        repeat_mod(1, 0);
        after[0] = get_cur_index();
        // Cleared between the moves, so that the flag checked at the end comes from the last one.
        change_flag = 0;
        repeat_mod(1, 1);
        after[1] = get_cur_index();
        change_flag = 0;
        repeat_mod(0, 1);
        after[2] = get_cur_index();
        if (time(nullptr) != second)
            continue;  // a new second began in between: draw again

        // Each move shifts the index by the same r, forward or back, modulo the 7 tracks. With r =
        // 5 the index goes from 3 to 8 % 7 = 1, then to 13 % 7 = 6, and back to 1.
        EXPECT_EQ(after[0], (3 + r) % 7);
        EXPECT_EQ(after[1], (3 + 2 * r) % 7);
        EXPECT_EQ(after[2], (3 + r) % 7);
        EXPECT_EQ(change_flag, 1);
        EXPECT_EQ(isStop, 0);
        // One attempt within a single second is enough. The failure below is reached only when all
        // five crossed into a new one.
        return;
    }
    FAIL() << "every attempt crossed a second";
}

TEST_F(Playlist, ShuffleOfASingleTrackReplaysIt)
{
    put(MUSIC, {"only.mp3"});
    set_ap_playmode(PLAYMODE_SHUFFLE);
    start(MUSIC + "only.mp3");
    for (int direction : {0, 1})
        for (int manual : {0, 1}) {
            // The index cannot change with one track, so the flag is the only sign that the track
            // is to be played again. It is cleared to show that every combination sets it.
            change_flag = 0;
            repeat_mod(direction, manual);
            EXPECT_EQ(get_cur_index(), 0);
            EXPECT_EQ(change_flag, 1);
        }
}

TEST_F(Playlist, WithoutAPlayableFileThereIsNoTrackAndNoChange)
{
    put(MUSIC, {"cover.jpg", "x.mp3/"});
    const std::string too_long = "/mnt/" + std::string(AP_PATH_SIZE, 'd') + "/b.mp3";
    // In turn: a name without a folder, a folder that does not exist, a folder with nothing
    // playable in it, and a path longer than AP_PATH_SIZE.
    const char *cases[] = {"b.mp3", "/mnt/sd/none/b.mp3", "/mnt/sd/music/b.mp3", too_long.c_str()};
    for (const char *path : cases) {
        SCOPED_TRACE(std::string(path).substr(0, 40));
        std::string out = start(path);
        EXPECT_FALSE(out.empty());
        EXPECT_EQ(get_total_num(), 0);
        // Without a track the two path functions return an empty string, not null, whereas
        // get_entry_name returns null.
        EXPECT_STREQ(get_ap_cur_filename(), "");
        EXPECT_STREQ(get_tmp_name(), "");
        EXPECT_EQ(get_entry_name(0), nullptr);
        // Shuffle is among the modes tried. A remainder by a track count of 0 would be undefined,
        // so an empty list has to be dealt with before any draw.
        for (int mode = 0; mode < PLAYMODE_COUNT; ++mode) {
            set_ap_playmode(mode);
            repeat_mod(1, 0);
            repeat_mod(0, 1);
            EXPECT_EQ(get_cur_index(), 0);
            EXPECT_EQ(change_flag, 0);
            EXPECT_EQ(isStop, 0);
        }
    }
    char *no_argument[] = {nullptr};
    ap_filelist_init(0, no_argument);
    EXPECT_EQ(get_total_num(), 0);
}

TEST_F(Playlist, NameWhosePathWouldNotFitIsLeftOut)
{
    // Four 200-character folders: about 820 bytes of directory.
    std::string dir = "/mnt/sd";
    for (int i = 0; i < 4; ++i)
        dir += "/" + std::string(200, char('a' + i));
    dir += "/";
    const std::string fits = "short.mp3";
    const std::string overlong = std::string(240, 'n') + ".mp3";
    // The directory has 7 + 4 * 201 + 1 = 812 bytes. The short name makes a path of 821, which
    // fits, and the long one a path of 1056, which does not. With 244 characters the long name is
    // still valid as a file name, so only its path is too long.
    put(dir, {fits, overlong});

    start(dir + fits);
    EXPECT_EQ(entries(), (Names{fits}));
    // The full path of the entry that was kept must come back whole, although it is close to the
    // limit.
    EXPECT_EQ(get_ap_cur_filename(), dir + fits);
}

}  // namespace
