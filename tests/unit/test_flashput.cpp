// flashput on the board's NAND partitions: every message and exit status,
// the geometries, the layouts, and the flash read back byte for byte (data
// and OOB) against where the image must have landed.
#include "board.h"
#include "flashput.h"
#include "special_files.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Tests fill this by position, so the field order is part of its use. The defaults give blocks of
// 64 pages (131072 / 2048) and a device of 8 blocks, or 512 pages.
struct Chip {
    uint32_t page = 2048, oob = 64, block = 128 << 10;
    uint64_t size = 1 << 20;
    // Goes into the state file verbatim after the geometry, so each entry has to bring its own
    // newline.
    std::string extra;  // more state lines: bad=, fail=, refuse=, useecc= ...
};

// Partition mtd1 of the board with this geometry, erased.
void put_chip(const TestBoard &board, const Chip &c)
{
    // The data file is emptied and the state file replaced whole, so calling this again would drop
    // both an image written earlier and a bad table grown by a run. Tests that need those to last
    // call it once.
    board.write("/dev/mtd1", "");
    board.write("/board/mtd1", "size=" + std::to_string(c.size) + "\nerasesize=" + std::to_string(c.block) +
                                   "\nwritesize=" + std::to_string(c.page) + "\noobsize=" + std::to_string(c.oob) +
                                   "\n" + c.extra);
}

// What one in-process run left behind: the value returned by flashput_main and the two streams,
// kept apart so that a test can demand that one of them is empty.
struct ToolRun {
    int status;
    std::string out, err;
};

// Runs the tool's main inside the test process. The arguments are taken by value because the
// program name is put in front and argv needs writable characters.
ToolRun flashput(std::vector<std::string> args)
{
    args.insert(args.begin(), "flashput");
    std::vector<char *> argv;
    // argv points into the strings' own buffers, so args must not grow or be reordered from here
    // on.
    for (std::string &a : args)
        argv.push_back(&a[0]);
    // The null ends argv as a C main expects; it is not counted, since the count passed is
    // args.size().
    argv.push_back(nullptr);
    ToolRun r{};
    // The captures are nested: the innermost lambda sets the status, the inner capture yields
    // standard output and the outer one standard error, so one run fills all three fields.
    r.err = captured_stderr([&] { r.out = captured_stdout([&] { r.status = flashput_main(int(args.size()), argv.data()); }); });
    return r;
}

// The same length and seed give the same bytes on every run, because the output of mt19937 is
// fixed by the standard. With one seed a shorter pattern is a prefix of a longer one, so tests
// that must tell two images apart use two seeds.
std::string pattern(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(gen());
    return s;
}

// In the failure table this line closes the messages of runs that failed once the image was open.
// A missing image, a refused setting or a failed layout call ends without it.
const std::string PARTIAL = "Data was only partially written due to error\n";

// Where the image must land: every alignment unit from the start that holds
// no block of `bad` (the bad-block table after the run) takes the pages in
// turn; the rest of the flash stays erased. An image whose pages (a padded
// last one counting whole) outnumber those of the units that were good before
// the run (`bad_before`) is refused before anything is written.
struct Expected {
    // Both strings cover the whole device: data has its size in bytes, oob has one run of OOB
    // bytes per page, in page order.
    std::string data, oob;
};

// A unit is `align` erase blocks, and one bad block spoils all of it. With 0x20000 blocks and
// align 2, the unit at 0x40000 looks up 0x40000 and 0x60000, so a bad 0x60000 makes it false. The
// lookup is by exact address: the set must hold block starts.
bool unit_good(const Chip &c, uint64_t unit_start, int align, const std::set<uint64_t> &bad)
{
    for (uint64_t b = unit_start; b < unit_start + uint64_t(c.block) * align; b += c.block)
        if (bad.count(b))
            return false;
    return true;
}

// An independent model of the tool's placement, working on strings only. It needs a positive align
// that divides the device, a page-aligned start, and an image of whole pages (with their OOB bytes
// if with_oob) unless padded is set. Both bad sets matter: bad_before decides whether the run is
// refused, bad decides where the pages went.
Expected placed(const Chip &c, const std::string &image, uint64_t start, int align, bool with_oob, bool padded,
                const std::set<uint64_t> &bad, uint32_t ooblength, const std::set<uint64_t> &bad_before)
{
    // Erased NAND reads as 0xff, so whatever the loop below does not touch is expected to be
    // erased.
    Expected e{std::string(c.size, '\xff'), std::string(c.size / c.page * c.oob, '\xff')};
    uint64_t pagelen = c.page + (with_oob ? c.oob : 0);
    uint64_t unit = uint64_t(c.block) * align;
    // Adding pagelen - 1 rounds a padded image up to whole pages: 65537 bytes give (65537 + 2047)
    // / 2048 = 33 pages, while 65535 bytes give 32.
    uint64_t pages = (image.size() + (padded ? pagelen - 1 : 0)) / pagelen, room = 0;
    // Counting begins at the unit that holds the start, but that unit gives only what lies from
    // the start on. From 0xf0000 in the last 0x20000 block of 1 MiB, the room is 0x10000 / 2048 =
    // 32 pages.
    for (uint64_t u = start - start % unit; u < c.size; u += unit)
        if (unit_good(c, u, align, bad_before))
            room += (u + unit - std::max(u, start)) / c.page;
    // The comparison is strict, so an image that fills the room exactly is still placed.
    if (pages > room)
        return e;  // refused before writing
    uint64_t at = start;
    // The loop can also stop at the end of the device with image left over: blocks marked bad
    // during the run take room that the check above had counted. The pages placed until then stay
    // in the result.
    for (size_t from = 0; from < image.size() && at < c.size;) {
        uint64_t u = at - at % unit;
        // This uses the table after the run. A unit that lost a block on the way was erased and
        // its data moved on, so it is expected empty just like one that was bad from the start.
        if (!unit_good(c, u, align, bad)) {
            at = u + unit;
            continue;
        }
        // substr cuts at the end of the image, so the last page of a padded image may come out
        // short here and is then filled with 0xff.
        std::string page = image.substr(from, c.page);
        if (padded)
            page.resize(c.page, '\xff');
        // The page must be full length by now: replacing c.page bytes with fewer would shrink the
        // string and shift everything behind it.
        e.data.replace(at, c.page, page);
        from += c.page;
        if (with_oob) {
            // Just the first ooblength bytes of the image's OOB part reach the flash, at the front
            // of the page's OOB area; the rest stays 0xff. At 0x21000 with 2048+64 pages the place
            // is 135168 / 2048 * 64 = 4224. The image position still moves on by the full OOB
            // size.
            e.oob.replace(at / c.page * c.oob, ooblength, image.substr(from, ooblength));
            from += c.oob;
        }
        at += c.page;
    }
    return e;
}

// Reads the first "bad=" entry of a state text into block addresses. A text without the entry, or
// with nothing after the equals sign, gives an empty set.
std::set<uint64_t> bad_list(const std::string &state)
{
    std::set<uint64_t> out;
    size_t at = state.find("bad=");
    if (at == std::string::npos)
        return out;
    // The added comma lets the loop treat the last number like the others: "bad=0x0,0x20000"
    // becomes "0x0,0x20000," and yields 0 and 131072.
    std::string list = state.substr(at + 4, state.find('\n', at) - at - 4) + ",";
    // Empty pieces are skipped, since stoull throws on them. Base 0 takes both the hexadecimal of
    // the hand-written cases and the decimal of the random ones.
    for (size_t p = 0, q; (q = list.find(',', p)) != std::string::npos; p = q + 1)
        if (q > p)
            out.insert(std::stoull(list.substr(p, q - p), nullptr, 0));
    return out;
}

// Read after a run, this also holds blocks marked during it, whereas bad_list on a case's own
// state text gives the table from before the run.
std::set<uint64_t> bad_table(const TestBoard &board) { return bad_list(board.read("/board/mtd1")); }

// The flash holds nothing: no page was programmed.
void expect_erased(const TestBoard &board)
{
    // Reading 0xff everywhere is not enough by itself: a page written and then erased, or written
    // with 0xff bytes, would look the same. The log check below rules that out.
    EXPECT_EQ(board.read("/dev/mtd1").find_first_not_of('\xff'), std::string::npos);
    EXPECT_EQ(board.read("/board/mtd.log").find("MEMWRITEPAGE"), std::string::npos);
}

// The flash read back equals the expected placement, data and OOB.
void expect_flash(const TestBoard &board, const Expected &e)
{
    std::string data = board.read("/dev/mtd1"), oob = board.read("/board/mtd1.oob");
    // The sizes must agree first, because the loop below indexes e.data up to the length of data.
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(data.size(), e.data.size());
    size_t first = 0;
    while (first < data.size() && data[first] == e.data[first])
        ++first;
    // Reports the first differing offset instead of comparing the strings in EXPECT_EQ, which
    // would print a megabyte of binary data on failure.
    EXPECT_EQ(first, data.size()) << "the data differ first at 0x" << std::hex << first;
    EXPECT_TRUE(oob == e.oob) << "the OOB bytes differ";
}

}  // namespace

TEST(Flashput, HelpVersionAndUsage)
{
    // Compared byte for byte, so the mix of tabs and spaces is part of the expectation. The same
    // text is searched for in the wrong-usage cases below.
    std::string help = "Usage: flashput [OPTION] MTD_DEVICE INPUTFILE\nWrites to the specified MTD device.\n\n"
                       "  -a, --autoplace\tUse auto oob layout\n"
                       "  -j, --jffs2\t\tforce jffs2 oob layout (legacy support)\n"
                       "  -y, --yaffs\t\tforce yaffs oob layout (legacy support)\n"
                       "  -f, --forcelegacy\tforce legacy support on autoplacement enabled mtd device\n"
                       "  -m, --markbad\t\tmark blocks bad if write fails\n"
                       "  -n, --noecc\t\twrite without ecc\n"
                       "  -o, --oob\t\timage contains oob data\n"
                       "  -s addr, --start=addr set start address (default is 0)\n"
                       "  -p, --pad             pad to page size\n"
                       "  -b, --blockalign=1|2|4 set multiple of eraseblocks to align to\n"
                       "  -q, --quiet\t\tdon't display progress messages\n"
                       "      --help\t\tdisplay this help and exit\n"
                       "      --version\t\toutput version information and exit\n";
    TestBoard board;
    ToolRun r = flashput({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, help);
    EXPECT_EQ(r.err, "");
    // The version request wins over another option and a lone operand, which would be a usage
    // error without it.
    r = flashput({"-q", "--version", "x"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "flashput $Revision: 1.1.1.1 $\n");
    EXPECT_NE(r.out.find("NO WARRANTY"), std::string::npos) << r.out;

    // A wrong command line is a failure: the help on standard error, status 1.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"/dev/mtd1"}, {"/dev/mtd1", "a", "b"}, {"-x", "/dev/mtd1", "a"}, {"--bogus", "/dev/mtd1", "a"}, {"-s"},
    };
    // The cases cover too few and too many operands, an unknown short and long option, and an
    // option without its value. The help is searched for rather than compared, which leaves room
    // for a line about the option itself.
    for (const auto &args : wrong) {
        SCOPED_TRACE(testing::PrintToString(args));
        r = flashput(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(help), std::string::npos) << r.err;
    }
}

// Calls process_options directly, so no device or image is needed. The settings are globals and
// the cases share a process: each case also checks that values from the one before are gone, as
// when align goes from 4 to 2 and back to 1.
TEST(Flashput, OptionsSetTheirSettings)
{
    // Numbers follow C notation, so "--start=010" is octal and gives 8. A block alignment of "x"
    // becomes 0 and still parses; the value 0 is turned down later, when the tool runs, as the
    // failure table shows.
    struct Case {
        std::vector<std::string> args;
        int64_t start;
        int autoplace, align, oob, pad, quiet, legacy, jffs2, noecc, yaffs;
    } cases[] = {
        {{"d", "i"}, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-a", "-b", "4", "-o", "-q", "d", "i"}, 0, 1, 4, 1, 0, 1, 0, 0, 0, 0},
        {{"--autoplace", "--blockalign=2", "--pad", "--quiet", "d", "i"}, 0, 1, 2, 0, 1, 1, 0, 0, 0, 0},
        {{"-fjny", "-m", "d", "i"}, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1},
        {{"--forcelegacy", "--jffs2", "--noecc", "--yaffs", "--markbad", "d", "i"}, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1},
        {{"-s", "0x20000", "d", "i"}, 0x20000, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"--start=010", "d", "i"}, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"d", "-s", "4096", "i"}, 4096, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-b", "x", "d", "i"}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "flashput");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        // args and argv live until the end of the iteration, so the checks of mtd_device and img
        // below hold even if those point into them.
        ASSERT_EQ(process_options(int(args.size()), argv.data()), OPTIONS_WRITE);
        EXPECT_STREQ(mtd_device, "d");
        EXPECT_STREQ(img, "i");
        EXPECT_EQ(mtdoffset, c.start);
        EXPECT_EQ(autoplace, c.autoplace);
        EXPECT_EQ(blockalign, c.align);
        EXPECT_EQ(writeoob, c.oob);
        EXPECT_EQ(pad, c.pad);
        EXPECT_EQ(quiet, c.quiet);
        EXPECT_EQ(markbad, 1) << "marking is always on";
        // Packs four flags into one number: "-fjny" gives 1 + 2 + 4 + 8 = 15. The sum is
        // unambiguous only while each flag is 0 or 1.
        EXPECT_EQ(forcelegacy + forcejffs2 * 2 + noecc * 4 + forceyaffs * 8,
                  c.legacy + c.jffs2 * 2 + c.noecc * 4 + c.yaffs * 8);
    }
}

// Each failure prints its own lines and nothing else: the system's error
// only after a call that failed, never one left over from before.
TEST(Flashput, EveryFailureHasItsMessageAndStatusWithoutAStaleSystemError)
{
    // The second text covers block 0 of the default chip, its last byte included. The cases that
    // use it fail at 0x800, which is page 1 of that block.
    const std::string write_failed = "ioctl(MEMWRITEPAGE): Input/output error\n",
                      erasing_first = "Erasing failed write from 0x000000000-0x00001ffff\n";
    // A "fail=" address listed twice fails twice. In the "too large" row the room from 0xf1000 is
    // 0xf000 bytes, or 30 pages, against an image of 32. In the card rows, byte 5000 lies in the
    // third page, and byte 2058 in the OOB bytes (2048 to 2111) that follow the first page.
    struct Case {
        const char *what;
        std::string state;             // more chip state
        std::vector<std::string> args;  // before the device and the image
        // Zero still creates an empty image file, which is a successful run; SIZE_MAX creates
        // none. Rows with a card leave this at 0, as their image comes from the card.
        size_t image_bytes;             // SIZE_MAX: no image file
        std::vector<std::string> messages;  // the whole of standard error
        int status;
        const char *device = "/dev/mtd1";
        const char *card = nullptr;  // the image is the board's card with this state
    } cases[] = {
        {"pad with oob", "", {"-p", "-o"}, 4096, {"Can't pad when oob data is present.\n"}, 1},
        {"no device", "", {}, 4096, {"open flash: No such file or directory\n"}, 1, "/dev/mtd7"},
        {"no geometry", "refuse=MEMGETINFO\n", {}, 4096, {"MEMGETINFO: Input/output error\n"}, 1},
        {"layout unreadable", "refuse=MEMGETOOBSEL\n", {"-a"}, 4096, {"MEMGETOOBSEL: Input/output error\n"}, 1},
        {"layout unsettable", "refuse=MEMSETOOBSEL\n", {"-a"}, 4096, {"MEMSETOOBSEL: Input/output error\n"}, 1},
        {"no image", "", {}, SIZE_MAX, {"open input file: No such file or directory\n"}, 1},
        {"not page aligned", "", {}, 3000, {"Input file is not page aligned\n", PARTIAL}, 1},
        {"too large",
         "",
         {"-s", "0xf1000"},
         64 << 10,
         {"Image 65536 bytes, NAND page 2048 bytes, OOB area 64 bytes, device size 1048576 bytes\n",
          "Input file does not fit into device\n", PARTIAL},
         1},
        {"start beyond the end",
         "",
         {"-s", "0x200000"},
         4096,
         {"Image 4096 bytes, NAND page 2048 bytes, OOB area 64 bytes, device size 1048576 bytes\n",
          "Input file does not fit into device\n", PARTIAL},
         1},
        {"bad-block query fails",
         "refuse=MEMGETBADBLOCK\n",
         {},
         4096,
         {"ioctl(MEMGETBADBLOCK): Input/output error\n", PARTIAL},
         1},
        {"failed write, erase fails",
         "fail=0x800\nrefuse=MEMERASE\n",
         {},
         8192,
         {write_failed, erasing_first, "MEMERASE: Input/output error\n", PARTIAL},
         1},
        {"marking fails: writing goes on",
         "fail=0x800,0x800\nrefuse=MEMSETBADBLOCK\n",
         {},
         8192,
         {write_failed, erasing_first, write_failed, erasing_first, "Marking block at 000000000 bad\n",
          "MEMSETBADBLOCK: Input/output error\n"},
         0},
        {"empty image", "", {}, 0, {}, 0},
        // Images read from the board's card, whose failing sector fails the
        // read of a page or of its OOB bytes.
        {"image read fails", "", {}, 0, {"File I/O error 1 on input file: Input/output error\n", PARTIAL}, 1,
         "/dev/mtd1", "size=8192\nfailat=5000\n"},
        {"image OOB read fails", "", {"-o"}, 0, {"File I/O error 2 on input file: Input/output error\n", PARTIAL}, 1,
         "/dev/mtd1", "size=4224\nfailat=2058\n"},
        // Settings this tool cannot honour are refused before the flash changes.
        {"align 0", "", {"-b", "0"}, 4096, {"Block alignment must be a positive number of erase blocks, not 0\n"}, 1},
        {"align below 0", "", {"-b", "-2"}, 4096, {"Block alignment must be a positive number of erase blocks, not -2\n"}, 1},
        {"align not dividing",
         "",
         {"-b", "3"},
         4096,
         {"Block alignment 3 does not divide the device of 1048576 bytes into whole units\n"},
         1},
        {"align larger than the device",
         "",
         {"-b", "16"},
         4096,
         {"Block alignment 16 does not divide the device of 1048576 bytes into whole units\n"},
         1},
        {"at 2 GiB",
         "",
         {"-s", "0x80000000"},
         4096,
         {"Start address 0x80000000 is outside the first 2 GiB of the device, which is all this tool can write\n"},
         1},
        {"negative start",
         "",
         {"-s", "-2048"},
         4096,
         {"Start address 0xfffffffffffff800 is outside the first 2 GiB of the device, which is all this tool can write\n"},
         1},
        {"unaligned start", "", {"-s", "100"}, 4096, {"Start address 0x64 is not page aligned\n"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        put_chip(board, Chip{2048, 64, 128 << 10, 1 << 20, c.state});
        std::string image = c.image_bytes == SIZE_MAX ? "" : pattern(c.image_bytes, 1);
        if (c.image_bytes != SIZE_MAX)
            board.write("/mnt/memory/nand.img", image);
        // The card's state stands for the image here: its size entry sets the image length and its
        // failat entry the byte where reading fails.
        if (c.card)
            board.write("/board/mmcblk0", c.card);
        std::vector<std::string> args = c.args;
        args.push_back(c.device);
        args.push_back(c.card ? "/dev/mmcblk0" : "/mnt/memory/nand.img");
        ToolRun r = flashput(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        std::string messages;
        for (const std::string &m : c.messages)
            messages += m;
        // The whole stream is compared, so a system error tacked onto a message that has none, or
        // a doubled line, fails the case.
        EXPECT_EQ(r.err, messages);
        // Nothing written where the tool failed before writing; the layout
        // is always left as found.
        if (c.status != 0 && !c.card && std::string(c.what) != "failed write, erase fails") {
            // The exempted cases may have written pages before they failed: a card read can fail
            // after earlier pages went out, and page 0 is programmed before the failure at 0x800.
            // The exemption goes by the row's text, so renaming that row means changing the
            // condition too.
            EXPECT_EQ(board.read("/dev/mtd1").find_first_not_of('\xff'), std::string::npos);
        }
        // put_chip writes no such entry and no row's state adds one, so finding it would mean the
        // run had left a changed layout behind.
        EXPECT_EQ(board.read("/board/mtd1").find("useecc="), std::string::npos);
    }
}

TEST(Flashput, AcceptedGeometriesAndARefusedOne)
{
    // The free bytes are what 36 ECC bytes leave: 64 - 36 = 28, 128 - 36 = 92, 256 - 36 = 220. OOB
    // areas of 8 and 16 bytes have none to spare, hence 0.
    struct Case {
        uint32_t page, oob;
        bool accepted;
        int ooblength;  // the free OOB bytes handed over without -a
    } cases[] = {
        {256, 8, true, 0}, {512, 16, true, 0}, {2048, 64, true, 28}, {4096, 128, true, 92}, {8192, 256, true, 220},
        {2048, 128, false, 0}, {512, 64, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "+" + std::to_string(c.oob));
        TestBoard board;
        // Eight pages to a block and 64 to the device keep each chip at 8 blocks, whatever its
        // page size.
        Chip chip{c.page, c.oob, c.page * 8, uint64_t(c.page) * 64, ""};
        put_chip(board, chip);
        // Three pages with their OOB bytes.
        std::string image = pattern((c.page + c.oob) * 3, c.page);
        board.write("/mnt/memory/nand.img", image);
        ToolRun r = flashput({"-o", "/dev/mtd1", "/mnt/memory/nand.img"});
        if (!c.accepted) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Unknown flash (not normal NAND)\n");
            // An empty image makes placed() return an all-erased flash, so this checks that a
            // refused chip was left untouched.
            expect_flash(board, placed(chip, "", 0, 1, true, false, {}, 0, {}));
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "oobsize=" + std::to_string(c.oob) + " eccbytes=36\nWriting data to block 0x0\n");
        EXPECT_EQ(r.err, "");
        expect_flash(board, placed(chip, image, 0, 1, true, false, {}, uint32_t(c.ooblength), {}));
        // The log tells how many OOB bytes were handed over with the first page. For the small
        // pages this is the check that the count was really 0, as the read-back alone could not
        // tell a write of 0xff bytes.
        EXPECT_NE(board.read("/board/mtd.log").find("MEMWRITEPAGE 0x0 oob " + std::to_string(c.ooblength) + "\n"),
                  std::string::npos);
    }
}

TEST(Flashput, LayoutsPaddingAlignmentAndRecovery)
{
    const Chip plain{2048, 64, 128 << 10, 1 << 20, ""};
    // A unit whose writes fail twice is erased each time, then marked bad,
    // and the data goes to the next unit.
    const std::string TWICE_OUT =
        "oobsize=64 eccbytes=36\nWriting data to block 0x0\nWriting data to block 0x20000\nWriting data to "
        "block 0x40000\n";
    // Both passes name the same range because the unit is retried in place before it is given up.
    // The matching output above names block 0x20000 just once: the second try prints no new line.
    const std::string TWICE_ERR =
        "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000020000-0x00003ffff\n"
        "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000020000-0x00003ffff\n"
        "Marking block at 000020000 bad\n";
    // In the rows of 128 KiB plus three pages, block 0 takes 64 pages and 0x21000 is the last of
    // the three. In the last row, a unit of two blocks holds 128 of the 200 pages, so 0x61000
    // belongs to image page 194; the whole unit is erased, but only block 0x60000 is marked and
    // the data restarts at 0x80000.
    struct Case {
        const char *what;
        std::string state;
        std::vector<std::string> args;
        size_t image_bytes;
        // OOB size minus the layout's ECC bytes: 64 - 36 = 28 by default, and with -a 64 - 24 = 40
        // or 64 - 12 = 52. It matters to the read-back only in rows with -o.
        uint32_t ooblength;
        std::string out, err;   // expected exactly
        std::string state_after;  // a line the chip's state holds afterwards
    } cases[] = {
        {"two units", "", {}, (128 << 10) + 4096, 28, "oobsize=64 eccbytes=36\nWriting data to block 0x0\nWriting data to block 0x20000\n", "", ""},
        {"quiet", "", {"-q"}, (128 << 10) + 4096, 28, "oobsize=64 eccbytes=36\n", "", ""},
        {"accepted, no effect", "", {"-f", "-j", "-n", "-y", "-m", "-q"}, 8192, 28, "oobsize=64 eccbytes=36\n", "", ""},
        {"start", "", {"-s", "0x21000"}, 8192, 28, "oobsize=64 eccbytes=36\nWriting data to block 0x20000\n", "", ""},
        {"oob", "", {"-o"}, (2048 + 64) * 5, 28, "oobsize=64 eccbytes=36\nWriting data to block 0x0\n", "", ""},
        {"autoplace: the layout's ECC bytes, restored",
         "useecc=0\neccbytes=24\n",
         {"-a", "-o"},
         (2048 + 64) * 2,
         40,
         "oobsize=64 eccbytes=24\nWriting data to block 0x0\n",
         "",
         "eccbytes=24\n"},
        {"autoplace already on", "useecc=2\neccbytes=12\n", {"-a"}, 4096, 52,
         "oobsize=64 eccbytes=12\nWriting data to block 0x0\n", "", "useecc=2\n"},
        {"padding: one and a half pages", "", {"-p"}, 3072, 28, "oobsize=64 eccbytes=36\nWriting data to block 0x0\n", "", ""},
        {"a bad block is skipped",
         "bad=0x0\n",
         {},
         4096,
         28,
         "oobsize=64 eccbytes=36\nWriting data to block 0x0\nWriting data to block 0x20000\n",
         "Bad block at 0x0, 1 block(s) from 0x0 will be skipped\n",
         "bad=0x0\n"},
        {"one bad block skips a whole unit of two",
         "bad=0x60000\n",
         {"-b", "2"},
         (128 << 10) * 3,
         28,
         "oobsize=64 eccbytes=36\nWriting data to block 0x0\nWriting data to block 0x40000\nWriting data to block "
         "0x80000\n",
         "Bad block at 0x60000, 2 block(s) from 0x40000 will be skipped\n",
         ""},
        // A page that fails once (programmed before, or a passing fault) is
        // written again once its unit is erased; only a unit that fails
        // again after that clean erase loses its block.
        {"a page failing once is written again in its erased unit",
         "fail=0x21000\n",
         {},
         (128 << 10) + 3 * 2048,
         28,
         "oobsize=64 eccbytes=36\nWriting data to block 0x0\nWriting data to block 0x20000\n",
         "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000020000-0x00003ffff\n",
         "bad=\n"},
        {"a page failing again after the erase marks its block bad",
         "fail=0x21000,0x21000\n",
         {},
         (128 << 10) + 3 * 2048,
         28,
         TWICE_OUT,
         TWICE_ERR,
         "bad=0x20000\n"},
        {"a second failure on another page of the erased unit",
         "fail=0x20800,0x21000\n",
         {},
         (128 << 10) + 3 * 2048,
         28,
         TWICE_OUT,
         TWICE_ERR,
         "bad=0x20000\n"},
        {"a failed write with oob bytes, in a unit of two",
         "fail=0x61000,0x61000\n",
         {"-o", "-b", "2"},
         (2048 + 64) * 200,
         28,
         "oobsize=64 eccbytes=36\nWriting data to block 0x0\nWriting data to block 0x40000\nWriting data to "
         "block 0x80000\n",
         "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000040000-0x00007ffff\n"
         "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000040000-0x00007ffff\n"
         "Marking block at 000060000 bad\n",
         "bad=0x60000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        Chip chip = plain;
        chip.extra = c.state;
        put_chip(board, chip);
        std::string image = pattern(c.image_bytes, 7);
        board.write("/mnt/memory/nand.img", image);
        std::vector<std::string> args = c.args;
        args.push_back("/dev/mtd1");
        args.push_back("/mnt/memory/nand.img");
        ToolRun r = flashput(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        int align = 1;
        uint64_t start = 0;
        bool with_oob = false, padded = false;
        // The placement settings are read back from the arguments, so a row states them once.
        // Looking at args[i + 1] stays in range because the device and the image always follow the
        // options.
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "-b")
                align = std::stoi(args[i + 1]);
            if (args[i] == "-s")
                start = std::stoull(args[i + 1], nullptr, 0);
            with_oob = with_oob || args[i] == "-o";
            padded = padded || args[i] == "-p";
        }
        // The table is read from the board after the run, the earlier one from the row's own
        // state, so blocks retired on the way are skipped without counting against the room.
        expect_flash(board, placed(chip, image, start, align, with_oob, padded, bad_table(board), c.ooblength, bad_list(c.state)));
        // "bad=\n" asks for an empty table and is checked by parsing, so a state with no such
        // entry passes as well as one with an empty list.
        if (c.state_after == "bad=\n") {
            EXPECT_TRUE(bad_table(board).empty()) << board.read("/board/mtd1");
        } else if (!c.state_after.empty()) {
            EXPECT_NE(board.read("/board/mtd1").find(c.state_after), std::string::npos) << board.read("/board/mtd1");
        }
    }
}

// Images, geometries, bad blocks and failing pages drawn at random: the
// flash read back always holds the image where it belongs, or the tool
// reports the failure.
TEST(Flashput, RandomRunsReadBackTheImageOrReportTheFailure)
{
    const uint32_t pages[][2] = {{256, 8}, {512, 16}, {2048, 64}};
    // The fixed seed makes each execution draw the same 120 rounds, so a failing round can be run
    // again. Adding, removing or reordering a draw changes all the rounds after it.
    std::mt19937 gen(20261231);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        const uint32_t *g = pages[gen() % 3];
        uint32_t per_block = 4u << (gen() % 3);  // 4, 8 or 16 pages
        // Between 8 and 16 blocks, so an alignment of 2 or 4 does not always divide the device and
        // the refusal gets its share of rounds.
        uint64_t blocks = 8 + gen() % 9;
        Chip chip{g[0], g[1], g[0] * per_block, uint64_t(g[0]) * per_block * blocks, ""};
        std::string bad, fail;
        for (uint64_t b = 0; b < blocks; ++b)
            if (gen() % 8 == 0)
                bad += (bad.empty() ? "" : ",") + std::to_string(b * chip.block);
        // Some pages fail once, some twice (a worn block).
        for (uint64_t p = 0; p < chip.size / chip.page; ++p)
            for (unsigned times = gen() % 40 == 0 ? 1 + gen() % 2 : 0; times > 0; --times)
                fail += (fail.empty() ? "" : ",") + std::to_string(p * chip.page);
        chip.extra = "bad=" + bad + "\nfail=" + fail + "\n";
        TestBoard board;
        put_chip(board, chip);
        int align = 1 << (gen() % 3);
        // Padding is drawn only without OOB data, because the tool refuses the two together.
        bool with_oob = gen() % 2, padded = !with_oob && gen() % 2;
        uint64_t pagelen = chip.page + (with_oob ? chip.oob : 0);
        // Up to one page less than the whole device, zero included. With bad blocks taking room,
        // some of these images cannot fit, which exercises the refusal as well.
        size_t image_bytes = size_t(pagelen * (gen() % (chip.size / chip.page)));
        // Takes 0 to page - 1 bytes off, leaving the last page partial but never gone: an image of
        // one page keeps at least one byte. Here pagelen equals the page size, since padding
        // excludes OOB data.
        if (padded && image_bytes > 0)
            image_bytes -= gen() % chip.page;
        std::string image = pattern(image_bytes, round);
        board.write("/mnt/memory/nand.img", image);
        std::vector<std::string> args = {"-q", "-b", std::to_string(align)};
        if (with_oob)
            args.push_back("-o");
        if (padded)
            args.push_back("-p");
        args.push_back("/dev/mtd1");
        args.push_back("/mnt/memory/nand.img");
        ToolRun r = flashput(args);
        // For example, 9 blocks cannot be split into units of 4. Such a run has to fail, and
        // nothing more is compared for it.
        bool dividing = blocks % align == 0;
        if (!dividing) {
            EXPECT_EQ(r.status, 1);
            continue;
        }
        // The default 36 ECC bytes again: 28 free bytes for an OOB area of 64, none for 8 or 16.
        uint32_t ooblength = chip.oob > 36 ? chip.oob - 36 : 0;
        // Computed after the run, as it needs the blocks that were retired during it.
        Expected e = placed(chip, image, 0, align, with_oob, padded, bad_table(board), ooblength, bad_list(chip.extra));
        if (r.status == 0) {
            expect_flash(board, e);
        } else {
            // There are two ways to get here: the image was refused up front, and placed() gives
            // an erased flash, or retired blocks used up the room midway, and it gives the pages
            // that still found a place.
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(PARTIAL), std::string::npos) << r.err;
            // What was written before the flash ran out is still in place.
            expect_flash(board, e);
        }
    }
}

// Whatever stands at the image's path, only a regular file is written: the
// tool says so and fails before the flash is even opened.
TEST(Flashput, ANonRegularImageIsRefusedBeforeTheFlashIsOpened)
{
    ReadDeadline deadline;
    struct Case {
        // plant puts the object at the image's path on a given board. It may return null when
        // there is no SpecialFile to keep, as for the symbolic link.
        std::string what;
        std::function<std::unique_ptr<SpecialFile>(const TestBoard &)> plant;
    };
    std::vector<Case> cases;
    for (Special kind : EVERY_SPECIAL)
        cases.push_back({special_name(kind), [kind](const TestBoard &board) {
                             // kind is captured by value, since the lambda runs only after the
                             // loop that built the cases has ended.
                             return std::make_unique<SpecialFile>(board, "/mnt/memory/nand.img", kind,
                                                                  std::string(4096, 'x'));
                         }});
    cases.push_back({"link to the host's /dev/zero", [](const TestBoard &board) {
                         std::filesystem::create_symlink("/dev/zero", board.path("/mnt/memory/nand.img"));
                         return std::unique_ptr<SpecialFile>();
                     }});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        put_chip(board, Chip{});
        // Held in a variable so that the SpecialFile outlives the run; a discarded result would be
        // destroyed before the tool started. Declared after the board, it is also destroyed before
        // it.
        std::unique_ptr<SpecialFile> planted = c.plant(board);
        ToolRun r = flashput({"/dev/mtd1", "/mnt/memory/nand.img"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "open input file: /mnt/memory/nand.img is not a regular file\n");
        // put_chip creates neither this file nor the log, so their absence shows that the run did
        // not get as far as the flash.
        EXPECT_FALSE(board.exists("/board/mtd1.oob")) << "the flash was opened";
        EXPECT_FALSE(board.exists("/board/mtd.log")) << "the flash was asked";
    }
}

// The room is that of the good units from the start, a padded last page
// counting whole: an image that cannot fit is refused with the flash as it
// was, one that fits exactly is written.
TEST(Flashput, AnImageThatCannotFitIsRefusedBeforeAnyWrite)
{
    // The default device has 8 blocks of 1 << 17 bytes. One bad block leaves 7 << 17, or 448
    // pages, so 449 are refused, with OOB bytes too. In units of two, the same bad block costs two
    // and leaves 6. From 0x40000 there are exactly 6 blocks, whatever is bad before it.
    struct Case {
        const char *what;
        std::string state;
        std::vector<std::string> args;
        size_t image_bytes;
        bool fits;
    } cases[] = {
        {"a padded last page past the end", "", {"-p", "-s", "0xf0000"}, 32 * 2048 + 1, false},
        {"padded pages filling the end exactly", "", {"-p", "-s", "0xf0000"}, 32 * 2048 - 1, true},
        {"a bad block takes its room", "bad=0x20000\n", {}, 1 << 20, false},
        {"the good blocks exactly", "bad=0x20000\n", {}, 7 << 17, true},
        {"one more page than the good blocks", "bad=0x20000\n", {}, (7 << 17) + 2048, false},
        {"a bad block takes its whole unit", "bad=0x60000\n", {"-b", "2"}, 7 << 17, false},
        {"a bad block in the unit of the start", "bad=0xe0000\n", {"-s", "0xc1000"}, 2048, true},
        {"after the start, bad blocks before it do not count", "bad=0x0,0x20000\n", {"-s", "0x40000"}, 6 << 17, true},
        {"with oob bytes", "bad=0x0\n", {"-o"}, (2048 + 64) * 64 * 7 + 2048 + 64, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        Chip chip{2048, 64, 128 << 10, 1 << 20, c.state};
        put_chip(board, chip);
        std::string image = pattern(c.image_bytes, 3);
        board.write("/mnt/memory/nand.img", image);
        std::vector<std::string> args = c.args;
        args.push_back("-q");
        args.push_back("/dev/mtd1");
        args.push_back("/mnt/memory/nand.img");
        ToolRun r = flashput(args);
        if (!c.fits) {
            EXPECT_EQ(r.status, 1);
            // Searched for rather than compared, because a line with the image and device sizes
            // comes before these two in the failure table.
            EXPECT_NE(r.err.find("Input file does not fit into device\n" + PARTIAL), std::string::npos) << r.err;
            expect_erased(board);
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        // With -q even the row that steps over a bad block leaves standard error empty, while the
        // same skip without -q is reported there.
        EXPECT_EQ(r.err, "");
        uint64_t start = 0;
        int align = 1;
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "-s")
                start = std::stoull(args[i + 1], nullptr, 0);
            if (args[i] == "-b")
                align = std::stoi(args[i + 1]);
        }
        bool padded = std::find(args.begin(), args.end(), "-p") != args.end();
        expect_flash(board, placed(chip, image, start, align, false, padded, bad_table(board), 28, bad_list(c.state)));
    }
}

// Writing over a partition that holds an earlier image: the programmed pages
// fail once, their units are erased and written again, and no good block is
// retired. After the board's own erase of the partition the same write
// meets no failure at all.
TEST(Flashput, ASecondRunOverAWrittenPartitionRetiresNoBlock)
{
    // One board serves the whole test and put_chip is called once: the second run has to find the
    // pages the first one programmed.
    TestBoard board;
    Chip chip{2048, 64, 128 << 10, 1 << 20, ""};
    put_chip(board, chip);
    // The first image fills three blocks. The second fills two and puts two pages in the third, so
    // it meets programmed pages in all three and must also clear the 62 old pages behind its end.
    const std::string first = pattern(3 << 17, 1), second = pattern((2 << 17) + 4096, 2);
    board.write("/mnt/memory/nand.img", first);
    // An ASSERT, because everything below relies on the first image being on the flash.
    ASSERT_EQ(flashput({"-q", "/dev/mtd1", "/mnt/memory/nand.img"}).status, 0);
    board.write("/mnt/memory/nand.img", second);
    ToolRun r = flashput({"-q", "/dev/mtd1", "/mnt/memory/nand.img"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Three failures for three units: after its erase a unit takes its pages without another
    // error. Comparing the whole stream also shows that no block was marked.
    EXPECT_EQ(r.err, "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000000000-0x00001ffff\n"
                     "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000020000-0x00003ffff\n"
                     "ioctl(MEMWRITEPAGE): Input/output error\nErasing failed write from 0x000040000-0x00005ffff\n");
    EXPECT_TRUE(bad_table(board).empty()) << board.read("/board/mtd1");
    // The third unit holds the second image's last two pages, then erased
    // pages: it was erased before them.
    expect_flash(board, placed(chip, second, 0, 1, false, false, {}, 28, {}));

    NandEraseResult erased;
    ASSERT_EQ(board_nand_erase(1, &erased), 0);
    // All 8 blocks of the 1 MiB partition, which could not be the count if the run before had
    // retired one.
    EXPECT_EQ(erased.erased, 8u);
    r = flashput({"-q", "/dev/mtd1", "/mnt/memory/nand.img"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    expect_flash(board, placed(chip, second, 0, 1, false, false, {}, 28, {}));
}
