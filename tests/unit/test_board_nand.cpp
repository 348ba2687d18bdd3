// The board's NAND partitions behave as a chip: erased data and OOB read
// 0xFF, a page takes one program between erases, erases cover whole blocks,
// bad blocks refuse writes, injected failures fail once, and the requests
// answer with the geometry and the layout of the state file.
#include "board.h"
#include "kernel_controls.h"
#include "kernel_records.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

namespace {

// 8 blocks of 4 pages of 512 + 16 bytes.
const char *const SMALL = "size=16384\nerasesize=2048\nwritesize=512\noobsize=16\n";

// Both files must exist before the open. The partition starts as an empty file and its geometry
// comes only from the text in `state`. The caller owns the descriptor and closes it. The check
// here isn't fatal, so after a failed open the test goes on with a negative descriptor.
int open_chip(const TestBoard &board, const std::string &state)
{
    board.write("/dev/mtd3", "");
    board.write("/board/mtd3", state);
    int fd = kc_open("/dev/mtd3", O_RDWR);
    EXPECT_GE(fd, 0) << strerror(errno);
    return fd;
}

// One page through MEMWRITEPAGE: 0, or the errno of the failure.
int write_page(int fd, uint32_t start, char fill, const std::string &oob = "")
{
    // The data is 512 bytes whatever the chip, so this helper fits only boards whose pages have
    // the size given in SMALL.
    std::vector<unsigned char> data(512, static_cast<unsigned char>(fill));
    mtd_page_buf p = {};
    p.start = start;
    p.ooblength = uint32_t(oob.size());
    // A start value that is neither 512 nor 0, so the check after the call proves that the driver
    // stored its own count on success and on failure alike.
    p.datlength = 12345;
    p.datptr = data.data();
    // The record's pointer isn't const, hence the cast. With the default empty string ooblength is
    // 0 and the page is programmed without OOB bytes.
    p.oobptr = reinterpret_cast<unsigned char *>(const_cast<char *>(oob.data()));
    errno = 0;
    int r = kc_ioctl(fd, MEMWRITEPAGE, &p);
    EXPECT_EQ(p.datlength, r == 0 ? 512u : 0u) << "the driver reports the data bytes written";
    return r == 0 ? 0 : errno;
}

// Gives 0 or the errno of the failure, like write_page, so that one table of steps can hold both
// kinds of request.
int erase(int fd, uint64_t start, uint64_t length)
{
    erase_info_user e = {start, length};
    errno = 0;
    return kc_ioctl(fd, MEMERASE, &e) == 0 ? 0 : errno;
}

}  // namespace

TEST(BoardNand, GeometryAndAnErasedChip)
{
    TestBoard board;
    int fd = open_chip(board, SMALL);
    mtd_info_user m;
    // A pattern instead of zeros, so a field the request leaves unset shows up as 0xAA bytes in
    // the checks below.
    memset(&m, 0xAA, sizeof m);
    ASSERT_EQ(kc_ioctl(fd, MEMGETINFO, &m), 0);
    EXPECT_EQ(m.size, 16384u);
    EXPECT_EQ(m.erasesize, 2048u);
    EXPECT_EQ(m.writesize, 512u);
    EXPECT_EQ(m.oobsize, 16u);
    EXPECT_EQ(m.type, 4) << "NAND";
    // 600 bytes end 88 bytes into the second page: reads, unlike writes, need not cover whole
    // pages.
    char buf[600];
    ASSERT_EQ(kc_read(fd, buf, sizeof buf), ssize_t(sizeof buf));
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '\xff'));
    kc_close(fd);
    // open_chip left this file empty, so the full length shows that the board filled it out to the
    // chip's size with erased bytes.
    EXPECT_EQ(board.read("/dev/mtd3"), std::string(16384, '\xff'));
    // 16384 / 512 gives 32 pages, each with 16 OOB bytes kept in a file of their own beside the
    // state.
    EXPECT_EQ(board.read("/board/mtd3.oob"), std::string(32 * 16, '\xff'));

    // Without a state file: 8 MiB of 2048-byte pages with 64 OOB bytes in
    // 128 KiB blocks.
    board.remove("/board/mtd3");
    fd = kc_open("/dev/mtd3", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(kc_ioctl(fd, MEMGETINFO, &m), 0);
    // The data file still had 16384 bytes before this open, so the 8 MiB come from the default
    // geometry and not from the file's length.
    EXPECT_EQ(m.size, 8u << 20);
    EXPECT_EQ(m.erasesize, 128u << 10);
    EXPECT_EQ(m.writesize, 2048u);
    EXPECT_EQ(m.oobsize, 64u);
    kc_close(fd);
}

// All steps act on one chip in the order of the table, and later ones rely on earlier ones: the
// last write to page 512 succeeds only because the erase just before it cleared what the first
// step had programmed.
TEST(BoardNand, PagesProgramOnceBetweenErases)
{
    TestBoard board;
    int fd = open_chip(board, SMALL);
    // `act` is a plain function pointer, so the lambdas can't capture anything and get the
    // descriptor as their argument. `error` is 0 or the errno expected from write_page or erase.
    struct Step {
        const char *what;
        int (*act)(int fd);
        int error;
    } steps[] = {
        {"a page", [](int f) { return write_page(f, 512, 'a', "0123456789"); }, 0},
        {"the same page again", [](int f) { return write_page(f, 512, 'b'); }, EIO},
        {"not on a page start", [](int f) { return write_page(f, 100, 'b'); }, EINVAL},
        {"past the end", [](int f) { return write_page(f, 16384, 'b'); }, EINVAL},
        {"more OOB bytes than a page has", [](int f) { return write_page(f, 1024, 'b', std::string(17, 'x')); }, EINVAL},
        {"an erase not on a block start", [](int f) { return erase(f, 512, 2048); }, EINVAL},
        {"an erase of part of a block", [](int f) { return erase(f, 0, 1024); }, EINVAL},
        {"an erase past the end", [](int f) { return erase(f, 14336, 4096); }, EINVAL},
        {"an empty erase", [](int f) { return erase(f, 0, 0); }, EINVAL},
        {"a page in the second block", [](int f) { return write_page(f, 2048, 'c'); }, 0},
        {"the first block erased", [](int f) { return erase(f, 0, 2048); }, 0},
        {"the page once more", [](int f) { return write_page(f, 512, 'd'); }, 0},
    };
    // The bounds follow from the geometry: the erase at 14336 starts on the last block (7 * 2048)
    // but its 4096 bytes would end at 18432, beyond 16384, and 17 OOB bytes are one more than a
    // page has.
    for (const Step &s : steps)
        EXPECT_EQ(s.act(fd), s.error) << s.what;
    kc_close(fd);
    // What must be left: 'd' at 512, since the erase of bytes 0 to 2047 removed the 'a', and 'c'
    // at 2048, which lies in the next block and outlives that erase. Everything else is still
    // 0xFF, so the refused steps changed nothing.
    std::string expected(16384, '\xff');
    expected.replace(512, 512, std::string(512, 'd'));
    expected.replace(2048, 512, std::string(512, 'c'));
    EXPECT_EQ(board.read("/dev/mtd3"), expected);
    EXPECT_EQ(board.read("/board/mtd3.oob"), std::string(32 * 16, '\xff')) << "the erase took the OOB bytes too";
}

// Blocks are 0x800 bytes, so the bad one covers 0x1000 to 0x17FF, and the three pages with
// failures all lie in the block at 0x2000. One erase of that block therefore makes each of them
// programmable again.
TEST(BoardNand, OobBytesBadBlocksAndInjectedFailures)
{
    TestBoard board;
    int fd = open_chip(board, std::string(SMALL) + "bad=0x1000\nfail=0x2200,0x2400,0x2600,0x2600\n");
    EXPECT_EQ(write_page(fd, 0, 'a', "oob!"), 0);
    EXPECT_EQ(write_page(fd, 0x1000, 'b'), EIO) << "a bad block takes no write";
    EXPECT_EQ(erase(fd, 0x1000, 2048), EIO) << "nor an erase";
    EXPECT_EQ(write_page(fd, 0x2200, 'c'), EIO) << "an injected failure";
    // The list holds 0x2200 once and the write above used that entry up. This second EIO comes
    // from the state of the page, not from the list.
    EXPECT_EQ(write_page(fd, 0x2200, 'c'), EIO) << "the failed page is spoilt until erased";
    EXPECT_EQ(erase(fd, 0x2000, 2048), 0);
    EXPECT_EQ(write_page(fd, 0x2200, 'c'), 0) << "the failure happened once";
    EXPECT_EQ(write_page(fd, 0x2600, 'c'), EIO) << "a page listed twice";
    // Erasing clears the spoilt page but not the list: the second entry for 0x2600 is still there,
    // so the next write fails as well and a third try, after another erase, succeeds.
    EXPECT_EQ(erase(fd, 0x2000, 2048), 0);
    EXPECT_EQ(write_page(fd, 0x2600, 'c'), EIO) << "fails its next two writes";
    EXPECT_EQ(erase(fd, 0x2000, 2048), 0);
    EXPECT_EQ(write_page(fd, 0x2600, 'c'), 0);

    loff_mtd_t at = 0x1100;
    // The request answers 1 for a bad block, 0 for a good one and -1 with errno for an error, so 1
    // is no failure here. 0x1100 lies within the block that starts at 0x1000.
    EXPECT_EQ(kc_ioctl(fd, MEMGETBADBLOCK, &at), 1) << "any offset inside the block";
    at = 0x800;
    EXPECT_EQ(kc_ioctl(fd, MEMGETBADBLOCK, &at), 0);
    EXPECT_EQ(kc_ioctl(fd, MEMSETBADBLOCK, &at), 0);
    EXPECT_EQ(kc_ioctl(fd, MEMGETBADBLOCK, &at), 1);
    // 16384 is the first offset past the last block, so it belongs to no block.
    at = 16384;
    errno = 0;
    EXPECT_EQ(kc_ioctl(fd, MEMGETBADBLOCK, &at), -1);
    EXPECT_EQ(errno, EINVAL);
    kc_close(fd);

    std::string state = board.read("/board/mtd3");
    // The block marked through the request joins the one from the state file, listed by ascending
    // start offset.
    EXPECT_NE(state.find("bad=0x800,0x1000\n"), std::string::npos) << state;
    // Entries leave the list as they are used: 0x2200 and both 0x2600 are gone, while 0x2400 was
    // never written.
    EXPECT_NE(state.find("fail=0x2400\n"), std::string::npos) << "the unused failure stays: " << state;
    EXPECT_EQ(board.read("/dev/mtd3").substr(0x2600, 512), std::string(512, 'c'));
    std::string oob = board.read("/board/mtd3.oob");
    // Only four OOB bytes were given; the other 12 of the page keep their erased value.
    EXPECT_EQ(oob.substr(0, 16), "oob!" + std::string(12, '\xff'));
    EXPECT_EQ(board.read("/dev/mtd3").substr(0, 512), std::string(512, 'a'));

    // The bad-block table outlives the open: a new open sees it.
    fd = kc_open("/dev/mtd3", O_RDWR);
    at = 0x800;
    EXPECT_EQ(kc_ioctl(fd, MEMGETBADBLOCK, &at), 1);
    kc_close(fd);
    std::string log = board.read("/board/mtd.log");
    // A log line holds the device, the request, the offset in hex, the number of OOB bytes and the
    // outcome, ending in the error's text.
    EXPECT_NE(log.find("mtd3 MEMWRITEPAGE 0x2200 oob 0 injected failure -> Input/output error\n"), std::string::npos)
        << log;
}

TEST(BoardNand, OobLayoutAndRefusedRequests)
{
    TestBoard board;
    int fd = open_chip(board, std::string(SMALL) + "useecc=1\neccbytes=6\neccpos=0,1,2,3,6,7\noobfree=8,8\n"
                                                   "refuse=MEMERASE\n");
    nand_oobinfo o;
    // Filled with a pattern so that the zeros expected past the end of the lists, in eccpos[6] and
    // oobfree[2], must have been written by the request.
    memset(&o, 0xAA, sizeof o);
    ASSERT_EQ(kc_ioctl(fd, MEMGETOOBSEL, &o), 0);
    EXPECT_EQ(o.useecc, 1u);
    EXPECT_EQ(o.eccbytes, 6u);
    EXPECT_EQ(o.eccpos[4], 6u);
    EXPECT_EQ(o.eccpos[6], 0u);
    // oobfree is read as a flat row of numbers: the state's "8,8" fills entries 0 and 1, and entry
    // 2 is the first unused one.
    EXPECT_EQ(o.oobfree[1], 8u);
    EXPECT_EQ(o.oobfree[2], 0u);
    // The lists stay zero while eccbytes says 36. The board stores the record as given, without
    // matching the count against the positions, and the new layout replaces the old one whole.
    nand_oobinfo set = {};
    set.useecc = 2;
    set.eccbytes = 36;
    ASSERT_EQ(kc_ioctl(fd, MEMSETOOBSEL, &set), 0);
    ASSERT_EQ(kc_ioctl(fd, MEMGETOOBSEL, &o), 0);
    EXPECT_EQ(o.useecc, 2u);
    EXPECT_EQ(o.eccbytes, 36u);
    EXPECT_EQ(o.eccpos[0], 0u);
    // The range is a good, aligned block, so the EIO can only come from the refuse line of the
    // state file.
    EXPECT_EQ(erase(fd, 0, 2048), EIO) << "a request the state refuses";
    kc_close(fd);
    std::string state = board.read("/board/mtd3");
    // The layout set through the request reaches the state file, where lists of zeros are written
    // as empty values.
    for (const char *line : {"useecc=2\n", "eccbytes=36\n", "oobfree=\n", "eccpos=\n"})
        EXPECT_NE(state.find(line), std::string::npos) << line << state;
}

TEST(BoardNand, PlainWritesProgramWholePages)
{
    TestBoard board;
    int fd = open_chip(board, SMALL);
    ASSERT_EQ(kc_lseek(fd, 1024, SEEK_SET), 1024);
    std::string two(1024, 'w');
    // 1024 bytes from offset 1024 fill the pages at 1024 and 1536 in one call.
    EXPECT_EQ(kc_write(fd, two.data(), two.size()), 1024);
    errno = 0;
    EXPECT_EQ(kc_write(fd, two.data(), 100), -1) << "part of a page";
    EXPECT_EQ(errno, EINVAL);
    // Back to the first page written: the size and the offset are right this time, so the write
    // fails because the page has been programmed since its last erase.
    ASSERT_EQ(kc_lseek(fd, 1024, SEEK_SET), 1024);
    EXPECT_EQ(kc_write(fd, two.data(), 512), -1) << "a programmed page";
    kc_close(fd);
    EXPECT_EQ(board.read("/dev/mtd3").substr(1024, 1024), two);
    // Read-only opens take no writes.
    fd = kc_open("/dev/mtd3", O_RDONLY);
    // write_page also checks datlength, so even a request turned down for the open mode must set
    // it to 0.
    EXPECT_EQ(write_page(fd, 0, 'x'), EBADF);
    kc_close(fd);
}

// The board's erase of a whole partition, as flash_erase does it: every good
// block erased (data, OOB, and its pages programmable again), bad blocks
// skipped with their content and mark; a refusal or a missing partition is a
// failure with its error.
TEST(BoardNand, ErasingAWholePartitionSkipsItsBadBlocks)
{
    TestBoard board;
    int fd = open_chip(board, std::string(SMALL) + "bad=0x1000\n");
    // Of the 32 pages, the 28 outside the bad block get data and OOB bytes, so the erase has
    // something to remove in every good block.
    for (uint32_t page = 0; page < 16384; page += 512) {
        if (page < 0x1000 || page >= 0x1800) {
            EXPECT_EQ(write_page(fd, page, 'p', "oob"), 0) << page;
        }
    }
    kc_close(fd);
    // The bad block holds what it held when it went bad.
    std::string old_bad(2048, 'b');
    {
        // A bad block takes no writes through the device, so its old content is put straight into
        // the data file, after the descriptor is closed.
        std::string data = board.read("/dev/mtd3");
        data.replace(0x1000, 2048, old_bad);
        board.write("/dev/mtd3", data);
    }

    NandEraseResult result;
    ASSERT_EQ(board_nand_erase(3, &result), 0);
    EXPECT_EQ(result.erased, 7u);
    EXPECT_EQ(result.skipped, 1u);
    std::string expected(16384, '\xff');
    expected.replace(0x1000, 2048, old_bad);
    // Compared as a bool, so a mismatch doesn't print two strings of 16384 bytes.
    EXPECT_TRUE(board.read("/dev/mtd3") == expected);
    EXPECT_EQ(board.read("/board/mtd3.oob"), std::string(32 * 16, '\xff'));
    EXPECT_NE(board.read("/board/mtd3").find("bad=0x1000\n"), std::string::npos);
    fd = kc_open("/dev/mtd3", O_RDWR);
    // Programming every page again shows that the good blocks are erased for the chip's own
    // bookkeeping too, not just in the data file, and that the bad block still refuses.
    for (uint32_t page = 0; page < 16384; page += 512)
        EXPECT_EQ(write_page(fd, page, 'q'), page >= 0x1000 && page < 0x1800 ? EIO : 0) << page;
    kc_close(fd);

    // `node` says whether /dev/mtd3 exists; the last case has a state file but no device.
    struct Failure {
        const char *what;
        std::string state;
        bool node;
        int error;
        unsigned erased;
    } failures[] = {
        {"erases refused", std::string(SMALL) + "refuse=MEMERASE\n", true, EIO, 0},
        {"a bad-block query refused", std::string(SMALL) + "refuse=MEMGETBADBLOCK\n", true, EIO, 0},
        {"no such partition", SMALL, false, ENOENT, 0},
    };
    // Each case gets a fresh board, but `result` still holds the 7 erased blocks of the successful
    // run above, so expecting 0 also checks that a failing call resets the count.
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        TestBoard other;
        other.write("/board/mtd3", f.state);
        if (f.node)
            other.write("/dev/mtd3", "");
        else
            other.remove("/dev/mtd3");
        errno = 0;
        EXPECT_EQ(board_nand_erase(3, &result), -1);
        EXPECT_EQ(errno, f.error);
        EXPECT_EQ(result.erased, f.erased);
    }
}
