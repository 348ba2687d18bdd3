// The reader's bookmark files and recent list on a board, byte for byte,
// against records packed here and sealed with a CRC worked out apart.
#include "stores.h"
#include "tesli/app_bookmark.h"
#include "tesli/app_recent.h"
#include "tesli/crc.h"

#include "sealed_files.h"
#include "test_board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char *const BOOKMARKS = "/boot/local/apps/read/bookmark/";
const char *const RECENT = "/usr/local/etc/recent.dat";

// A bookmark record as the file stores it.
struct Mark {
    int type = 0, zoom = 0, landscape = 0, reflow = 0, last_page = 0, num = 0;
    // A free slot holds -1 in level, rotate and page, and has an empty text; num counts the slots
    // in use.
    int level[5] = {-1, -1, -1, -1, -1}, rotate[5] = {-1, -1, -1, -1, -1}, page[5] = {-1, -1, -1, -1, -1};
    std::u16string content[5];

    // The record is 6 numbers (24 bytes), 3 arrays of 5 numbers (60 bytes) and 5 texts of 128
    // two-byte units (1280 bytes), 1364 bytes in all. The checksum is not part of it; sealed()
    // adds that.
    std::string bytes() const
    {
        std::string s;
        for (int v : {type, zoom, landscape, reflow, last_page, num})
            s += le32(uint32_t(v));
        // The arrays follow one another whole: all five levels, then all rotations, then all
        // pages, not slot by slot.
        for (const int *field : {level, rotate, page})
            for (int i = 0; i < 5; ++i)
                s += le32(uint32_t(field[i]));
        for (const std::u16string &text : content)
            for (int i = 0; i < 128; ++i) {
                // Units past the end of the text are zero, and a text of 128 units or more fills
                // its slot without a terminator.
                const char16_t c = i < int(text.size()) ? text[i] : 0;
                s += char(c & 0xFF);
                s += char(c >> 8);
            }
        return s;
    }
};

// The record is a count and five slots of 256 bytes, 4 + 1280 = 1284 bytes. The count is passed
// apart from the paths so that a test can store one that disagrees with them.
std::string recent_bytes(int count, const std::vector<std::string> &paths)
{
    std::string s;
    s += le32(uint32_t(count));
    for (size_t i = 0; i < 5; ++i) {
        // A path of 256 bytes or more fills its slot with no closing zero; shorter ones are padded
        // with zeros.
        std::string slot = i < paths.size() ? paths[i].substr(0, 256) : "";
        slot.resize(256, '\0');
        s += slot;
    }
    return s;
}

// The library takes a mutable unsigned char pointer. It points into the string passed in, so a
// temporary lasts just long enough for the call it is written in.
unsigned char *book(const std::string &path) { return reinterpret_cast<unsigned char *>(const_cast<char *>(path.c_str())); }

class Stores : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(board.path(BOOKMARKS));
        std::filesystem::create_directories(board.path("/usr/local/etc"));
    }
    std::string bookmark_file(const std::string &name) const { return board.read(std::string(BOOKMARKS) + name + ".bmark"); }

    // Opens the books in the given order, so with new names the last one ends up at the front of
    // the list.
    void open_books(const std::vector<std::string> &paths)
    {
        for (const std::string &p : paths)
            app_update_recent(book(p));
    }

    TestBoard board;
};

}  // namespace

TEST(TesliCrc, CoreOfTheLibrary)
{
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(calc_crc32(0, digits, 9), 0x2DFD2D88u);
    // The checksum of the first 4 digits is the starting value for the other 5, so data may be
    // summed in pieces with the same result.
    EXPECT_EQ(calc_crc32(calc_crc32(0, digits, 4), digits + 4, 5), 0x2DFD2D88u);
    EXPECT_EQ(crc_init(), 1);
    crc_deinit();
    TestBoard board;
    board.write("/f", sealed("123456789"));
    // check_file_crc gets a host path, so the board's root is put in front by hand.
    EXPECT_EQ(check_file_crc((board.root() + "/f").c_str()), 1);
}

TEST_F(Stores, BookmarkSlotsCountUpAndDownInOneFileSharedByName)
{
    const std::u16string text = u"Chapter 3";
    // The text is copied unit by unit because the library takes unsigned short, which is a
    // different type from char16_t.
    unsigned short units[9];
    for (int i = 0; i < 9; ++i)
        units[i] = text[i];
    Mark expected;
    expected.type = 2;
    expected.num = 1;
    expected.level[1] = 3, expected.rotate[1] = 90, expected.page[1] = 41, expected.content[1] = text;

    // The arguments after the path are slot, type, level, rotation, page, text and its length.
    // Only the book's file name selects the bookmark file.
    app_add_bookmark(book("/a/x.txt"), 1, 2, 3, 90, 41, units, 9);
    EXPECT_EQ(bookmark_file("x.txt"), sealed(expected.bytes()));
    // The same slot again: replaced, the count stays.
    expected.page[1] = 42;
    // The type 7 given here does not appear in the expected record: a file that exists keeps the
    // type it was created with, 2.
    app_add_bookmark(book("/b/x.txt"), 1, 7, 3, 90, 42, units, 9);
    EXPECT_EQ(bookmark_file("x.txt"), sealed(expected.bytes())) << "two books named x.txt share one file";
    // A second slot counts up; deleting a free slot changes nothing.
    app_add_bookmark(book("/a/x.txt"), 4, 2, 1, 0, 7, units, 4);
    app_del_bookmark(book("/a/x.txt"), 0);
    // Only 4 of the 9 units were passed, hence "Chap". The delete of slot 0 in between leaves num
    // at 2, because that slot was free.
    expected.num = 2, expected.level[4] = 1, expected.rotate[4] = 0, expected.page[4] = 7, expected.content[4] = u"Chap";
    EXPECT_EQ(bookmark_file("x.txt"), sealed(expected.bytes()));
    app_del_bookmark(book("/a/x.txt"), 1);
    expected.num = 1, expected.level[1] = expected.rotate[1] = expected.page[1] = -1, expected.content[1].clear();
    EXPECT_EQ(bookmark_file("x.txt"), sealed(expected.bytes()));

    bookmark_t got;
    EXPECT_EQ(app_get_bookmark(book("/c/x.txt"), &got), 1);
    // The structure in memory has the same 1364 bytes as the file without its checksum, so both
    // can be compared with one expected string.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&got), sizeof got), expected.bytes());
}

TEST_F(Stores, BookmarkArgumentsOutsideTheSlotsAndLongTexts)
{
    std::vector<unsigned short> units(200);
    for (int i = 0; i < 200; ++i)
        units[i] = 0x4E00 + i;
    // Slots run from 0 to 4. Slot 5 and slot -1 are ignored before a file is created.
    app_add_bookmark(book("/books/idx.txt"), 5, 1, 1, 1, 1, units.data(), 200);
    app_add_bookmark(book("/books/idx.txt"), -1, 1, 1, 1, 1, units.data(), 200);
    EXPECT_FALSE(board.exists(std::string(BOOKMARKS) + "idx.txt.bmark"));

    app_add_bookmark(book("/books/long.txt"), 0, 1, 2, 0, 9, units.data(), 200);
    Mark expected;
    expected.type = 1, expected.num = 1, expected.level[0] = 2, expected.rotate[0] = 0, expected.page[0] = 9;
    // The units count up from 0x4E00, so the cut shows exactly: the last one kept is 0x4E7F.
    expected.content[0] = std::u16string(units.begin(), units.begin() + 128);
    EXPECT_EQ(bookmark_file("long.txt"), sealed(expected.bytes())) << "200 characters keep 128";
    app_del_bookmark(book("/books/long.txt"), 5);
    EXPECT_EQ(bookmark_file("long.txt"), sealed(expected.bytes()));
}

TEST_F(Stores, CreateAndLastBookKeepTheirRecords)
{
    bookmark_t bm;
    // The 0x55 fill shows which bytes the call writes: here the whole record must be replaced, and
    // in the second call none of it.
    std::memset(&bm, 0x55, sizeof bm);
    app_create_bookmark(book("/m/novel.txt"), 3, &bm);
    Mark fresh;
    fresh.type = 3;
    EXPECT_EQ(bookmark_file("novel.txt"), sealed(fresh.bytes()));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bm), sizeof bm), fresh.bytes());
    // An existing file is neither read nor written, and *bm stays.
    std::memset(&bm, 0x55, sizeof bm);
    app_create_bookmark(book("/m/novel.txt"), 9, &bm);
    EXPECT_EQ(bookmark_file("novel.txt"), sealed(fresh.bytes()));
    // Byte 100 lies in the text of slot 0, which starts at byte 84, after the 24 + 60 bytes of
    // numbers.
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(&bm)[100], 0x55);

    // No file exists yet, so this call creates one first and reports it on stdout. The message is
    // matched as the library spells it.
    std::string out = captured_stdout([&] { app_update_lastbook(book("/m/other.txt"), 4, 150, 1, 0, 77); });
    EXPECT_NE(out.find("In Upate LastBook, create bookmark file!\nCreate bookmark file ok!"), std::string::npos) << out;
    Mark last;
    last.type = 4, last.zoom = 150, last.landscape = 1, last.last_page = 77;
    EXPECT_EQ(bookmark_file("other.txt"), sealed(last.bytes()));
    // This time the file exists and its five book fields are overwritten, while the slots stay
    // free.
    app_update_lastbook(book("/m/other.txt"), 4, 100, 0, 1, 78);
    last.zoom = 100, last.landscape = 0, last.reflow = 1, last.last_page = 78;
    EXPECT_EQ(bookmark_file("other.txt"), sealed(last.bytes()));
}

TEST_F(Stores, DamagedAndShortBookmarkFiles)
{
    const std::string file = std::string(BOOKMARKS) + "d.txt.bmark";
    Mark m;
    m.type = 5, m.num = 1, m.page[2] = 12, m.level[2] = 1, m.rotate[2] = 0;
    struct Case {
        const char *what;
        std::string bytes;
        // True where the checksum fails, as then the read itself deletes the file. A short record
        // with a matching checksum and an empty file are refused too, but left in place.
        bool removed_by_get;
    } cases[] = {
        {"one byte changed", [&] { std::string s = sealed(m.bytes()); s[30] ^= 1; return s; }(), true},
        {"cut short", sealed(m.bytes()).substr(0, 700), true},
        {"sealed but short", sealed(m.bytes().substr(0, 1000)), false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board.write(file, c.bytes);
        bookmark_t got;
        std::memset(&got, 0x55, sizeof got);
        EXPECT_EQ(app_get_bookmark(book("/d.txt"), &got), 0);
        // After a failed read the caller's record is all zeros, not the -1 values of a fresh one.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&got), sizeof got), std::string(sizeof got, '\0'));
        EXPECT_EQ(board.exists(file), !c.removed_by_get);
        // Adding over it starts from a fresh record.
        board.write(file, c.bytes);
        // A null text is accepted with length 0 and leaves the slot's text empty. The new record
        // takes type 6 from this call, since nothing of the damaged file is kept.
        app_add_bookmark(book("/d.txt"), 0, 6, 2, 0, 3, nullptr, 0);
        Mark fresh;
        fresh.type = 6, fresh.num = 1, fresh.level[0] = 2, fresh.rotate[0] = 0, fresh.page[0] = 3;
        EXPECT_EQ(board.read(file), sealed(fresh.bytes()));
        // Deleting from it removes it.
        board.write(file, c.bytes);
        app_del_bookmark(book("/d.txt"), 0);
        EXPECT_FALSE(board.exists(file));
    }
    // The short, sealed file is reported with what could be read.
    board.write(file, sealed(m.bytes().substr(0, 1000)));
    bookmark_t got;
    std::string out = captured_stdout([&] { app_get_bookmark(book("/d.txt"), &got); });
    // The length read counts the 4 checksum bytes: 1000 + 4 = 1004, against a full record of 1364.
    EXPECT_NE(out.find("read bookmark error, len = 1004, size = 1364"), std::string::npos) << out;
}

// The newest book stands first and no book is listed twice. With fewer than five entries, opening
// a listed book leaves the order alone; with five it moves to the front. A new book pushes out the
// last entry once the list is full.
TEST_F(Stores, RecentListOrders)
{
    struct Case {
        const char *what;
        std::vector<std::string> before;  // opened first, in order
        std::string open;
        std::vector<std::string> after;
    } cases[] = {
        {"fresh", {}, "A", {"A"}},
        {"three", {"A", "B"}, "C", {"C", "B", "A"}},
        {"again, fewer than five", {"A", "B", "C"}, "A", {"C", "B", "A"}},
        {"full, inside", {"A", "B", "C", "D", "E"}, "C", {"C", "E", "D", "B", "A"}},
        {"full, first", {"A", "B", "C", "D", "E"}, "E", {"E", "D", "C", "B", "A"}},
        {"full, new", {"A", "B", "C", "D", "E"}, "F", {"F", "E", "D", "C", "B"}},
        {"full, last", {"A", "B", "C", "D", "E"}, "A", {"A", "E", "D", "C", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must start without a list, or the books of the case before would still be in
        // it.
        board.remove(RECENT);
        open_books(c.before);
        app_update_recent(book(c.open));
        EXPECT_EQ(board.read(RECENT), sealed(recent_bytes(int(c.after.size()), c.after)));
        recent_t got;
        app_get_recent(&got);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&got), sizeof got), recent_bytes(int(c.after.size()), c.after));
    }
}

TEST_F(Stores, RecentPathsOfTheirSlotsLength)
{
    // The paths are 308 and 309 bytes long and differ only in the final "b", far behind the 256
    // bytes a slot keeps.
    const std::string long_a = "/mnt/sd/" + std::string(300, 'a'), long_b = "/mnt/sd/" + std::string(300, 'a') + "b";
    open_books({long_a, "/x"});
    // The same first 256 bytes: the same book.
    app_update_recent(book(long_b));
    // The count stays 2, and the order stays too, because the list is not full.
    EXPECT_EQ(board.read(RECENT), sealed(recent_bytes(2, {"/x", long_a})));
}

TEST_F(Stores, DamagedRecentListAndStoredCountsOutsideTheSlots)
{
    open_books({"A", "B"});
    std::string bytes = board.read(RECENT);
    // One flipped bit is enough for the checksum not to match.
    bytes.back() ^= 0x40;
    board.write(RECENT, bytes);
    recent_t got;
    app_get_recent(&got);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&got), sizeof got), recent_bytes(0, {}));
    EXPECT_EQ(board.read(RECENT), sealed(recent_bytes(0, {}))) << "replaced by an empty list";

    // A stored count is limited to 0..5 before use. 99 acts as 5, so opening F drops E; -7 acts as
    // 0, so F becomes the only entry and the old paths are cleared from their slots.
    for (int stored : {99, -7, 5}) {
        SCOPED_TRACE(stored);
        board.write(RECENT, sealed(recent_bytes(stored, {"A", "B", "C", "D", "E"})));
        app_get_recent(&got);
        // A caller can use book_num to index the five paths, so a value from the file must not
        // pass through unchecked.
        EXPECT_GE(got.book_num, 0);
        EXPECT_LE(got.book_num, 5);
        app_update_recent(book("F"));
        if (stored < 0)
            EXPECT_EQ(board.read(RECENT), sealed(recent_bytes(1, {"F"})));
        else
            EXPECT_EQ(board.read(RECENT), sealed(recent_bytes(5, {"F", "A", "B", "C", "D"})));
    }

    recent_t mine;
    // The file is compared byte for byte, so the unused slots and the rest of the first path have
    // to be zero.
    std::memset(&mine, 0, sizeof mine);
    mine.book_num = 1;
    std::strcpy(mine.path[0], "/mine");
    app_override_recent(&mine);
    EXPECT_EQ(board.read(RECENT), sealed(recent_bytes(1, {"/mine"})));
}

// The limit is strict: 511 blocks are 2044 KB and count as low, while 512 blocks are exactly 2048
// KB and do not.
TEST(TesliBookmarkSpace, BelowTwoMegabytesFree)
{
    // Blocks of 4 KB: 486 are 1.9 MB, 512 are 2 MB.
    for (auto [blocks, low] : {std::pair{0ul, true}, {486ul, true}, {511ul, true}, {512ul, false}, {100000ul, false}})
        EXPECT_EQ(tesli::bookmark_space_low(blocks), low) << blocks;
    TestBoard board;
    board.write("/usr/local/etc/bookmark/old.bmark", "x");
    sys_check_bmk_mm();  // the host's disk has room: nothing goes
    EXPECT_TRUE(board.exists("/usr/local/etc/bookmark/old.bmark"));
}

// A FIFO or a folder planted where a store's file belongs reads as no file:
// nothing blocks, nothing is taken from it.
TEST_F(Stores, SpecialFilesAtTheStoresPathsAreNoFiles)
{
    const std::string fifo_at = board.path(RECENT);
    // The FIFO has no writer, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(mkfifo(fifo_at.c_str(), 0644), 0);
    recent_t list;
    app_get_recent(&list);
    EXPECT_EQ(list.book_num, 0);
    std::filesystem::create_directories(board.path(std::string(BOOKMARKS) + "dir.txt.bmark"));
    bookmark_t bm;
    EXPECT_EQ(app_get_bookmark(book("/dir.txt"), &bm), 0);
    // Deleting a bookmark removes a damaged regular file, but must leave a folder of that name
    // standing.
    app_del_bookmark(book("/dir.txt"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(board.path(std::string(BOOKMARKS) + "dir.txt.bmark")));
}
