/*
 * Checks a CRC-32 routine first on bytes in memory, against fixed values, a bit-by-bit reference
 * and crc_of, then the functions that append, verify and save that checksum with files. The file
 * tests create a TestBoard first, plant files through it, call the code under test with the same
 * device path, and compare the result, the printed text and the bytes left behind. Results differ
 * by function: check_file_crc and check_file_crc_new return 0 for a failure, and check_file_crc 1
 * for a match, while check_crc_file and dmenu_check_crc_file return 0 for a match and -1 for a
 * failure.
 */
#include "crc.h"
#include "kernel_controls.h"
#include "sealed_files.h"
#include "special_files.h"
#include "test_board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Device paths go as they stand to the code under test and to the board's own methods; direct
// system calls such as lstat or symlink need board.path() around them.
const char *const ATTR = "/usr/etc/ap/ap_attr.ini";
const char *const DMENU = LAUNCHER_SETTINGS;
const char *const DMENU_CRC = LAUNCHER_SETTINGS_CRC;

// Ours is zlib's CRC-32 without the initial and the final inversion, which
// the tests' crc_of works out: `ours` is the checksum under test.
uint32_t ours(const std::string &bytes)
{
    return calc_crc32(0, reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
}

// The bytes depend only on the index, so a test can build the same content again instead of
// keeping it. The i / 7 term stops the sequence from repeating every 256 bytes, which would make
// all 4096-byte blocks alike: index 2 gives 6, and index 7 gives 917 + 1 = 918, which is 150 after
// the mask.
std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 131 + i / 7) & 0xFF);
    return s;
}

// The names in a folder of the board, "." and ".." left out.
std::vector<std::string> folder_entries(const TestBoard &board, const std::string &folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR *d = opendir(board.path(folder).c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and callers compare whole lists, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Crc, KnownValueTableAndChaining)
{
    EXPECT_EQ(ours("123456789"), 0x2DFD2D88u);
    EXPECT_EQ(ours(""), 0u);
    const unsigned char *text = reinterpret_cast<const unsigned char *>("123456789");
    // Splitting after four bytes and passing the first result on as the start value must give the
    // same checksum as one call.
    EXPECT_EQ(calc_crc32(calc_crc32(0, text, 4), text + 4, 5), 0x2DFD2D88u);
    // Content followed by its stored checksum has CRC 0.
    EXPECT_EQ(ours(std::string("123456789") + "\x88\x2D\xFD\x2D"), 0u);

    // The table is there only between crc_init and crc_deinit, so the entries are read inside that
    // pair.
    ASSERT_EQ(crc_init(), 1);
    ASSERT_NE(pcrc_table, nullptr);
    EXPECT_EQ(pcrc_table[0], 0u);
    EXPECT_EQ(pcrc_table[1], 0x77073096u);
    // Entry 128 is the polynomial itself: seven shifts bring 0x80 down to 1, and the eighth shifts
    // that bit out and XORs the polynomial in.
    EXPECT_EQ(pcrc_table[128], 0xEDB88320u);
    EXPECT_EQ(pcrc_table[255], 0x2D02EF8Du);
    crc_deinit();
    EXPECT_EQ(pcrc_table, nullptr);
}

// Bit by bit, as the checksum is defined: no table, no library.
uint32_t bitwise_crc(uint32_t crc, const std::string &bytes)
{
    // The bytes are taken as unsigned char because a negative char such as 0xA5 would be
    // sign-extended and disturb the upper 24 bits of the running value.
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

TEST(Crc, KnownValuesFromAnyRunningValue)
{
    // With no inversions a run of zero bytes from 0 stays 0, and a start
    // value carries through: what tells this CRC from zlib's convention.
    struct Case {
        uint32_t start;
        std::string bytes;
        uint32_t expected;
    } cases[] = {
        {0, "123456789", 0x2DFD2D88u},
        {0, std::string(32, '\0'), 0},
        {0, "a", 0x3AB551CEu},
        {0xFFFFFFFFu, "123456789", 0xCBF43926u ^ 0xFFFFFFFFu},  // zlib's check value, inverted back
        {0x2DFD2D88u, "\x88\x2D\xFD\x2D", 0},
        {0x12345678u, std::string(5000, '\xA5'), bitwise_crc(0x12345678u, std::string(5000, '\xA5'))},
    };
    for (const Case &c : cases) {
        // The reference is held to the fixed values before calc_crc32 is. In the last case the
        // expected value comes from the reference itself, so there the second comparison is the
        // one that tells something.
        EXPECT_EQ(c.expected, bitwise_crc(c.start, c.bytes)) << c.bytes.size();
        EXPECT_EQ(calc_crc32(c.start, reinterpret_cast<const unsigned char *>(c.bytes.data()), int(c.bytes.size())),
                  c.expected)
            << std::hex << c.start << " over " << std::dec << c.bytes.size() << " bytes";
    }
}

TEST(Crc, AgreesWithZlibForEveryLengthAndAlignment)
{
    // 6000 bytes cover the furthest read, offset 7 plus length 5990, or 5997. A longer length
    // needs more data here, since substr would stop at the end but calc_crc32 gets a bare pointer.
    std::string data = pattern(6000);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(data.data());
    std::vector<size_t> lengths;
    for (size_t len = 0; len <= 80; ++len)
        lengths.push_back(len);
    // Around the 1024-byte groups of the fast path.
    for (size_t len : {1008u, 1023u, 1024u, 1025u, 1040u, 2047u, 2048u, 3001u, 4096u, 5990u})
        lengths.push_back(len);
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t len : lengths)
            ASSERT_EQ(calc_crc32(0, bytes + offset, int(len)), crc_of(data.substr(offset, len)))
                << "offset " << offset << " length " << len;
    // Chained over uneven pieces, each from the running value of the last.
    uint32_t crc = 0;
    // The pieces are 1, 8, 57, 400, 1301, 108 bytes and so on. The position moves by the old step
    // before the next is worked out, and the + 1 keeps the step from becoming 0, which would loop
    // forever.
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 7 % 1500 + 1) {
        size_t n = std::min(step, data.size() - at);
        crc = calc_crc32(crc, bytes + at, int(n));
    }
    EXPECT_EQ(crc, crc_of(data));
}

// The checksum 0x2DFD2D88 must land in the file as 88 2D FD 2D. That order makes a run over
// content and checksum together end at 0, which is how a sealed file can be checked without
// splitting it.
TEST(Crc, AddCrcFileAppendsTheChecksumLeastSignificantByteFirst)
{
    TestBoard board;
    board.write(ATTR, "123456789");
    add_crc_file(ATTR);
    EXPECT_EQ(board.read(ATTR), std::string("123456789\x88\x2D\xFD\x2D"));
    std::string out = captured_stdout([] { EXPECT_EQ(check_crc_file(ATTR), 0); });
    EXPECT_EQ(out, "CRC OK!\n");

    // Sealing a sealed file appends the CRC of content + CRC, which is 0.
    add_crc_file(ATTR);
    EXPECT_EQ(board.read(ATTR), std::string("123456789\x88\x2D\xFD\x2D", 13) + std::string(4, '\0'));
    // The file still passes after a second seal, because four zero bytes leave a running value of
    // 0 at 0.
    EXPECT_EQ(check_file_crc(ATTR), 1);

    board.write(ATTR, "");
    add_crc_file(ATTR);
    EXPECT_EQ(board.read(ATTR), std::string(4, '\0'));
}

TEST(Crc, WholeFileCheckAcrossBlockBoundaries)
{
    TestBoard board;
    // Sealed sizes just below, at and above one and two 4096-byte blocks.
    for (size_t content : {0u, 4091u, 4092u, 4093u, 8188u, 10000u}) {
        board.write(ATTR, sealed(pattern(content)));
        EXPECT_EQ(check_file_crc(ATTR), 1) << content;
        std::string damaged = sealed(pattern(content));
        // A single flipped bit always changes a CRC. For content 0 the index is 0, so the damage
        // falls in the checksum itself, the sealed file being just those four bytes.
        damaged[content / 2] ^= 0x01;
        board.write(ATTR, damaged);
        EXPECT_EQ(check_file_crc(ATTR), 0) << content;
    }
    board.write(ATTR, "");
    EXPECT_EQ(check_file_crc(ATTR), 1);  // the CRC of nothing is 0
    EXPECT_EQ(pcrc_table, nullptr);      // each check frees its table
}

TEST(Crc, FilesOfAnySizeAreSealedAndChecked)
{
    TestBoard board;
    // Past 16 MiB, and not a whole number of blocks.
    std::string content = pattern((size_t(16) << 20) + 4099);
    board.write(ATTR, sealed(content));
    EXPECT_EQ(check_file_crc(ATTR), 1);
    EXPECT_EQ(captured_stdout([] { EXPECT_EQ(check_crc_file(ATTR), 0); }), "CRC OK!\n");
    std::string damaged = sealed(content);
    // Fifth from the end is the last content byte, just before the checksum, so this damage is
    // found only if the short final block is read.
    damaged[damaged.size() - 5] ^= 0x10;
    board.write(ATTR, damaged);
    EXPECT_EQ(check_file_crc(ATTR), 0);

    board.write(ATTR, content);
    add_crc_file(ATTR);
    EXPECT_TRUE(board.read(ATTR) == sealed(content));  // no diff of 16 MiB strings
}

// If a failed read were taken for the end of the file, the running value would still be 0 and the
// directory would pass just as an empty file does.
TEST(Crc, ReadErrorIsNotAPass)
{
    TestBoard board;
    mkdir(board.path("/usr").c_str(), 0755);
    mkdir(board.path("/usr/etc").c_str(), 0755);
    // A directory opens for reading but every read fails.
    EXPECT_EQ(check_file_crc("/usr/etc"), 0);
}

TEST(Crc, DamagedFileIsReportedAndDeleted)
{
    std::string good = sealed("volume=12;mode=2;");
    // The sealed record has 21 bytes, so the damage goes to byte 0, byte 10 in the content and
    // byte 20 in the checksum. Each round needs a new file, as the check deletes the damaged one.
    for (size_t at : {size_t(0), good.size() / 2, good.size() - 1}) {
        TestBoard board;
        std::string bad = good;
        bad[at] ^= 0x40;
        board.write(ATTR, bad);
        std::string out = captured_stdout([] { EXPECT_EQ(check_crc_file(ATTR), -1); });
        EXPECT_EQ(out, "CRC ERROR!\n") << "byte " << at;
        EXPECT_FALSE(board.exists(ATTR)) << "byte " << at;
    }
}

// With the file missing, check_crc_file, dmenu_check_crc_file and add_crc_file print nothing, and
// add_crc_file must not create it. Only check_file_crc prints a message.
TEST(Crc, MissingFilesFailQuietly)
{
    TestBoard board;
    std::string out = captured_stdout([] {
        EXPECT_EQ(check_crc_file(ATTR), -1);
        EXPECT_EQ(dmenu_check_crc_file(DMENU), -1);
        add_crc_file(ATTR);
    });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(board.exists(ATTR));
    out = captured_stdout([] { EXPECT_EQ(check_file_crc(ATTR), 0); });
    EXPECT_EQ(out, "CRC file open error!\n");
}

TEST(Crc, SpecialFilesAreNoFiles)
{
    const std::string ini = "[Theme] \"zova_en\"\n";
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        TestBoard board;
        ReadDeadline deadline;
        {
            // The contents handed over are correctly sealed, so a refusal comes from the kind of
            // file and not from a bad checksum.
            SpecialFile planted(board, ATTR, kind, sealed("abc"));
            std::string out = captured_stdout([] {
                EXPECT_EQ(check_crc_file(ATTR), -1);
                add_crc_file(ATTR);
            });
            EXPECT_EQ(out, "");
            EXPECT_TRUE(board.exists(ATTR));  // not deleted as damaged
            out = captured_stdout([] { EXPECT_EQ(check_file_crc(ATTR), 0); });
            EXPECT_EQ(out, "CRC file open error!\n");
        }
        {
            // The checksum file is regular and right here, which leaves the settings path as the
            // only cause of failure; the next block swaps the two roles.
            board.write(DMENU_CRC, le32(crc_of(ini)));
            SpecialFile planted(board, DMENU, kind, ini);
            EXPECT_EQ(captured_stdout([] { EXPECT_EQ(dmenu_check_crc_file(DMENU), -1); }), "");
            EXPECT_EQ(captured_stdout([] { EXPECT_EQ(check_file_crc_new(DMENU, DMENU_CRC), 0); }),
                      "CRC file open error!\n");
        }
        {
            board.write(DMENU, ini);
            SpecialFile planted(board, DMENU_CRC, kind, le32(crc_of(ini)));
            std::string out = captured_stdout([] { EXPECT_EQ(dmenu_check_crc_file(DMENU), -1); });
            EXPECT_EQ(out, "CRC file open error!\nDMENU CRC ERROR!\n");
            EXPECT_TRUE(board.exists(DMENU_CRC));  // only a checksum file of the wrong size goes
        }
    }
}

TEST(Crc, LauncherSettingsAgainstTheirChecksumFile)
{
    const std::string ini = "[Theme] \"zova_en\"\nBright = 80\n";
    // The printed numbers are the whole 4096-byte blocks and the remainder of settings plus four
    // checksum bytes. The 30 bytes here give 0 and 34; the 5000-byte case gives 5004 = 1 * 4096 +
    // 908.
    const std::string small = "len_z  = 0 len_y = " + std::to_string(ini.size() + 4) + "\n";
    struct Case {
        const char *name;
        std::string data;
        std::string crc;  // contents of crc_tmp.ini; "-" for no file
        int result;
        std::string out;
        // A checksum file with a wrong value stays, while one that is not four bytes long is
        // deleted. For the case with no checksum file, false means that none was created.
        bool crc_file_kept;
    } cases[] = {
        {"match", ini, le32(crc_of(ini)), 0, small + "DMENU CRC OK!\n", true},
        {"mismatch", ini, le32(crc_of(ini) ^ 1), -1, small + "DMENU CRC ERROR!\n", true},
        {"five-byte checksum file", ini, le32(crc_of(ini)) + "x", -1,
         "CRC size error!\nDMENU CRC ERROR!\n", false},
        {"empty checksum file", ini, "", -1, "CRC size error!\nDMENU CRC ERROR!\n", false},
        {"no checksum file", ini, "-", -1, "CRC file open error!\nDMENU CRC ERROR!\n", false},
        {"empty settings", "", le32(0), 0, "len_z  = 0 len_y = 4\nDMENU CRC OK!\n", true},
        {"two blocks", pattern(5000), le32(crc_of(pattern(5000))), 0,
         "len_z  = 1 len_y = 908\nDMENU CRC OK!\n", true},
    };
    for (const Case &c : cases) {
        TestBoard board;
        board.write(DMENU, c.data);
        // An empty string still writes a file, of length 0, which gives the size error; only "-"
        // leaves the file out and gives the open error.
        if (c.crc != "-")
            board.write(DMENU_CRC, c.crc);
        std::string out = captured_stdout([&] { EXPECT_EQ(dmenu_check_crc_file(DMENU), c.result) << c.name; });
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(board.exists(DMENU_CRC), c.crc_file_kept) << c.name;
        EXPECT_EQ(board.read(DMENU), c.data) << c.name;  // never touched
    }
}

TEST(Crc, SealedSaveWritesTheSameLayoutAsTheInPlaceForm)
{
    TestBoard board;
    const std::string content = pattern(37);
    board.write("/usr/etc/fm/fm_attr.ini", content);
    add_crc_file("/usr/etc/fm/fm_attr.ini");

    // New file.
    ASSERT_EQ(save_sealed_file("/usr/etc/fm/fm_list.ini", content.data(), content.size()), 0);
    EXPECT_EQ(board.read("/usr/etc/fm/fm_list.ini"), board.read("/usr/etc/fm/fm_attr.ini"));
    EXPECT_EQ(board.read("/usr/etc/fm/fm_list.ini"), sealed(content));

    // Replacing a longer file leaves nothing of it behind.
    board.write(ATTR, pattern(500));
    ASSERT_EQ(save_sealed_file(ATTR, "123456789", 9), 0);
    EXPECT_EQ(board.read(ATTR), std::string("123456789\x88\x2D\xFD\x2D"));
    // Only the target's name may be left in the folder, so a temporary file forgotten by the save
    // would show up here.
    EXPECT_EQ(folder_entries(board, "/usr/etc/ap"), std::vector<std::string>{"ap_attr.ini"});
    std::string out = captured_stdout([] { EXPECT_EQ(check_crc_file(ATTR), 0); });
    EXPECT_EQ(out, "CRC OK!\n");

    // A null pointer is accepted with length 0 and gives the four zero bytes of an empty sealed
    // record.
    ASSERT_EQ(save_sealed_file(ATTR, nullptr, 0), 0);
    EXPECT_EQ(board.read(ATTR), std::string(4, '\0'));
}

TEST(Crc, SealedSaveNeverWritesThroughALinkNorRemovesWhatItDidNotMake)
{
    // Things planted at names a temporary file might take: the save passes
    // them over and leaves them as they are.
    const std::string planted = std::string(ATTR) + ".tmp";
    const std::string victim = "/usr/etc/victim.ini";
    enum Planted { NOTHING, STALE_FILE, LINK_TO_VICTIM, DANGLING_LINK, FOLDER };
    struct Case {
        const char *name;
        Planted at_tmp;
        bool target_is_link;  // the target itself links to the victim
    } cases[] = {
        {"stale temporary file", STALE_FILE, false},
        {"link at the temporary name", LINK_TO_VICTIM, false},
        {"dangling link at the temporary name", DANGLING_LINK, false},
        {"folder at the temporary name", FOLDER, false},
        {"target is a link", NOTHING, true},
        {"both are links", LINK_TO_VICTIM, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        board.write(victim, "precious");
        board.write(ATTR, "old");
        // The fixed name of old, and the first names this process would take
        // (each test runs in a process of its own).
        std::vector<std::string> stale;
        for (int n = 0; n < 4; ++n)
            stale.push_back(planted + "." + std::to_string(getpid()) + "." + std::to_string(n));
        stale.push_back(planted);
        for (const std::string &at : stale) {
            switch (c.at_tmp) {
            case NOTHING: break;
            case STALE_FILE: board.write(at, "half a record"); break;
            case LINK_TO_VICTIM: symlink(board.path(victim).c_str(), board.path(at).c_str()); break;
            // Opening this link with permission to create would make made.ini at its far end, so
            // that file's absence afterwards shows the link was not followed.
            case DANGLING_LINK: symlink(board.path("/usr/etc/made.ini").c_str(), board.path(at).c_str()); break;
            case FOLDER: mkdir(board.path(at).c_str(), 0755); break;
            }
        }
        // Taken before the target may become a link; the swap keeps the name ap_attr.ini, so the
        // list still holds for the comparison after the save.
        std::vector<std::string> before = folder_entries(board, "/usr/etc/ap");
        if (c.target_is_link) {
            // symlink fails when the name is already taken, so the old file has to go first.
            board.remove(ATTR);
            symlink(board.path(victim).c_str(), board.path(ATTR).c_str());
        }
        EXPECT_EQ(save_sealed_file(ATTR, "new", 3), 0);
        EXPECT_EQ(board.read(victim), "precious");
        EXPECT_FALSE(board.exists("/usr/etc/made.ini"));
        struct stat st;
        // lstat looks at the name itself. stat would follow a link that was left in place and
        // report the victim as a regular file.
        ASSERT_EQ(lstat(board.path(ATTR).c_str(), &st), 0);
        // The link itself is replaced by the sealed file.
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(board.read(ATTR), sealed("new"));
        // Nothing of the save's is left, and nothing planted has gone.
        EXPECT_EQ(folder_entries(board, "/usr/etc/ap"), before);
        // The folder comparison sees names only, so the contents of a stale file are checked
        // separately.
        if (c.at_tmp == STALE_FILE) {
            EXPECT_EQ(board.read(planted), "half a record");
        }
    }
}

TEST(Crc, TwoSavesOfOneFileAtTheSameMomentBothSucceed)
{
    // Two programs saving the same file, round after round: each save
    // succeeds and the file is always one of the two records, whole.
    TestBoard board;
    // The records differ in length, 17 and 41 bytes, so a short one written over a long one
    // without cutting the rest would match neither.
    const std::string mine = "mode=2;volume=12;", theirs = "mode=4;volume=30;track=/mnt/memory/a.mp3;";
    board.write(ATTR, sealed(mine));
    constexpr int ROUNDS = 300;
    int go[2];
    // The pipe is the starting signal: the child waits in read until the parent writes one byte,
    // so both loops begin at about the same time.
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        // The child drops its own write end; otherwise its read could never see end of file and
        // would hang if the parent ended before writing.
        close(go[1]);
        int failed = read(go[0], &c, 1) == 1 ? 0 : 1;
        for (int i = 0; i < ROUNDS; ++i)
            failed += save_sealed_file(ATTR, theirs.data(), theirs.size()) != 0;
        // An exit status keeps only eight bits, so 256 failures would look like 0; the cap
        // prevents that. _exit also runs no destructors, so the child's copy of the board does no
        // work on the way out.
        _exit(failed > 100 ? 100 : failed);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    int failed = 0, torn = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        failed += save_sealed_file(ATTR, mine.data(), mine.size()) != 0;
        std::string now = board.read(ATTR);
        // Either record is right here, since the child may save between this process's save and
        // its read; only something else counts as torn.
        torn += now != sealed(mine) && now != sealed(theirs);
    }
    int status = 0;
    // Waiting comes before the final look at the file and folder, because a child still saving
    // could have a temporary file there.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of the other process failed";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
    std::string last = board.read(ATTR);
    EXPECT_TRUE(last == sealed(mine) || last == sealed(theirs));
    EXPECT_EQ(folder_entries(board, "/usr/etc/ap"), std::vector<std::string>{"ap_attr.ini"});
}

// The save does not create missing parent folders: it returns -1 and leaves the path absent.
TEST(Crc, SealedSaveIntoAMissingDirectoryFails)
{
    TestBoard board;
    EXPECT_EQ(save_sealed_file("/usr/etc/nowhere/x.ini", "abc", 3), -1);
    EXPECT_FALSE(board.exists("/usr/etc/nowhere"));
}
