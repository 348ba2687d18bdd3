// Character-set detection, built once against the library and once against the
// player form (TESLI_PLAYER_FORM); the cases that both forms share carry the
// expected result of each form side by side.
#include "tesli/detect.h"

#include "tesli/areacode.h"
#include "tesli/converts.h"
#include "test_board.h"
#include "text_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The fixture class and its TEST_F lines all take their name from this macro, so they stay matched
// in both builds.
#define DETECT_SUITE TEXT_FORM_SUITE(DetectLibraryForm, DetectPlayerForm)

namespace {

// Filler for the samples. 0x61 has its high bit clear, so it is no evidence of UTF-8 and starts no
// double-byte pair, but it can serve as a trail byte: a lead byte placed directly before this
// filler would form a pair with it.
std::string ascii(size_t n) { return std::string(n, 'a'); }

class DETECT_SUITE : public testing::Test {
protected:
#ifndef TESLI_PLAYER_FORM
    // English behind English: the effective area is English.
    void SetUp() override { tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_ENGLISH); }
    // The area codes are not part of the fixture object, so a test that changes them must be
    // undone here or its setting would reach the tests that run after it.
    void TearDown() override { tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_SC); }
#endif

    // The library opens its host's paths as they stand; the player opens
    // device paths, which lie under the board root here.
    std::string path_of(const std::string &device_path) const
    {
        return kPlayerForm ? device_path : board.path(device_path);
    }

    int detect(const std::string &contents)
    {
        board.write("/mnt/memory/text.txt", contents);
        // DetectCharSet is given the string's own writable buffer, so the path needs a named
        // variable that lives through the call. The text file is rewritten under one name on each
        // call, so the result belongs to the latest contents.
        std::string path = path_of("/mnt/memory/text.txt");
        return DetectCharSet(path.data());
    }

    TestBoard board;
};

struct SampleCase {
    const char *name;
    std::string contents;
    int library;  // in the area English, whose fallback is ISO-8859-1
    int player;
};

// The UTF-8 rows pin down the window. At most 128 bytes are sampled, and a character may start
// anywhere but in the last three of them. With a full sample the last start is index 124: an FF
// there (2 + 122 bytes before it) rejects UTF-8, while FF at 125 to 127 goes unseen. A character
// begun at 124 is still checked to its end in 125 and 126. A zero byte ends the test, and without
// a multi-byte character before it the sample falls back.
TEST_F(DETECT_SUITE, MarksSampleWindowAndFallback)
{
    // The Big5 rows concern the player; the library answers 8 to them. From 8 bytes up four pairs
    // are needed, below that one is enough, and a single pair possible only in GB18030 gives 4. B0
    // B0 41 shows the stepping: B0 B0 is taken whole and does not count, so 41 stands alone.
    // Reading the second B0 as a lead would find the pair B0 41 and give 5 in this 7-byte file.
    const SampleCase cases[] = {
        {"empty file", "", 0, 0},
        {"one byte", "A", 4, 4},
        {"one mark-like byte", bytes({0xFF}), 4, 4},
        {"UTF-16 LE mark alone", bytes({0xFF, 0xFE}), 1, 1},
        {"UTF-16 LE mark", bytes({0xFF, 0xFE, 'A', 0}), 1, 1},
        {"UTF-16 BE mark alone", bytes({0xFE, 0xFF}), 2, 2},
        {"UTF-8 mark alone", bytes({0xEF, 0xBB, 0xBF}), 3, 3},
        {"UTF-8 mark then ASCII", bytes({0xEF, 0xBB, 0xBF}) + ascii(20), 3, 3},
        {"half a UTF-8 mark", bytes({0xEF, 0xBB}), 8, 4},
        {"UTF-8 mark broken in its third byte", bytes({0xEF, 0xBB, 'A', 'A'}), 8, 4},
        {"pure ASCII", ascii(200), 8, 4},
        {"three bytes are too few to test", bytes({0xC3, 0xA9, 'a'}), 8, 4},
        {"four bytes test one", bytes({0xC3, 0xA9, 'a', 'a'}), 3, 3},
        {"multi-byte then a zero byte", bytes({0xC3, 0xA9, 0}) + bytes({0xFF, 0xFF, 0xFF, 0xFF}), 3, 3},
        {"zero byte before any multi-byte", "abc" + bytes({0}) + bytes({0xC3, 0xA9}) + ascii(20), 8, 4},
        {"invalid in the last three sample bytes", ascii(123) + bytes({0xC3, 0xA9, 0xFF, 0xFF, 0xFF}), 3, 3},
        {"invalid at the window's last byte", bytes({0xC3, 0xA9}) + ascii(122) + bytes({0xFF}) + ascii(3), 8, 4},
        {"character started at the window's end", bytes({0xC3, 0xA9}) + ascii(122) + bytes({0xE4, 0xB8, 0xAD, 'a'}),
         3, 3},
        {"same character broken past the window", bytes({0xC3, 0xA9}) + ascii(122) + bytes({0xE4, 'a', 'a', 'a'}), 8,
         4},
        {"invalid after the first 128 bytes", bytes({0xC3, 0xA9}) + ascii(126) + bytes({0xFF, 0xFF, 0xFF}), 3, 3},
        {"four Big5 pairs", bytes({0xB0, 0x40, 0xB1, 0x41, 0xB2, 0x42, 0xB3, 0x43}), 8, 5},
        {"three Big5 pairs", bytes({0xB0, 0x40, 0xB1, 0x41, 0xB2, 0x42}) + ascii(10), 8, 4},
        {"fourth Big5 pair far on", bytes({0xB0, 0x40, 0xB1, 0x41, 0xB2, 0x42}) + ascii(100) + bytes({0xB3, 0x43}), 8,
         5},
        {"fourth Big5 pair past the sample",
         bytes({0xB0, 0x40, 0xB1, 0x41, 0xB2, 0x42}) + ascii(122) + bytes({0xB3, 0x43}), 8, 4},
        {"one Big5 pair in 7 bytes", bytes({0xB0, 0x40}) + ascii(5), 8, 5},
        {"one Big5 pair in 8 bytes", bytes({0xB0, 0x40}) + ascii(6), 8, 4},
        {"two-byte Big5 pair", bytes({0xB0, 0x40}), 8, 5},
        {"GB18030-only lead first", bytes({0x81, 0x40, 0xB0, 0x40, 0xB1, 0x41, 0xB2, 0x42, 0xB3, 0x43}), 8, 4},
        {"GB18030-only trail first", bytes({0xB0, 0x90, 0xB0, 0x40, 0xB1, 0x41, 0xB2, 0x42, 0xB3, 0x43}), 8, 4},
        {"GB18030-only lead after Big5 pairs", bytes({0xB0, 0x40, 0xB1, 0x41, 0xB2, 0x42, 0xA0, 0x43}), 8, 4},
        {"trail never read as a lead", bytes({0xB0, 0xB0, 0x41}) + ascii(4), 8, 4},
        {"lone lead at the sample's end", ascii(6) + bytes({0xB0}), 8, 4},
    };
    for (const SampleCase &c : cases)
        EXPECT_EQ(detect(c.contents), kPlayerForm ? c.player : c.library) << c.name;
}

// A file that is missing and a null path both give 0, the same answer as an empty file, so a
// caller cannot tell these apart by the result.
TEST_F(DETECT_SUITE, FileThatCannotBeOpened)
{
    std::string missing = path_of("/mnt/memory/missing.txt");
    EXPECT_EQ(DetectCharSet(missing.data()), 0);
    EXPECT_EQ(DetectCharSet(nullptr), 0);
}

struct SentenceCase {
    const char *name;
    const char *encoding;  // for iconv
    // Kept apart from the sentence because iconv writes no mark for an encoding with a named byte
    // order, and because WalksDetectedSentences has to scan the text without it.
    std::string mark;
    const char *sentence;  // UTF-8
    int library;           // in library_area
    int library_area;
    int player;
};

const char kTraditional[] = "這是一個在台北的人，他說了一句話：我們今天不在家，明天再來吧。";
const char kSimplified[] = "这是一个在北京的人，他说了一句话：我们今天不在家，明天再来吧。";
// Mostly ASCII, so detection rests on a few two-byte characters. The first, C5 93, is at bytes 4
// and 5, well inside the sample.
const char kFrench[] = "Le cœur a ses raisons que la raison ne connaît point, dit Pascal.";
const char kEnglish[] = "The quick brown fox jumps over the lazy dog. "
                        "Pack my box with five dozen liquor jugs. "
                        "How vexingly quick daft zebras jump!";

// In the library the GB18030, Big5 and ASCII rows get their answer from the area, not from the
// bytes, so each of them names the area whose fallback is expected. The player has no area setting
// here and tells Big5 from GB18030 by the pairs it finds; plain ASCII comes out as 4.
const SentenceCase kSentences[] = {
    {"UTF-16 LE with mark", "UTF-16LE", bytes({0xFF, 0xFE}), kTraditional, 1, AREA_CODE_ENGLISH, 1},
    {"UTF-16 BE with mark", "UTF-16BE", bytes({0xFE, 0xFF}), kSimplified, 2, AREA_CODE_ENGLISH, 2},
    {"UTF-8 with mark", "UTF-8", bytes({0xEF, 0xBB, 0xBF}), kEnglish, 3, AREA_CODE_ENGLISH, 3},
    {"UTF-8 Chinese", "UTF-8", "", kSimplified, 3, AREA_CODE_ENGLISH, 3},
    {"UTF-8 French", "UTF-8", "", kFrench, 3, AREA_CODE_ENGLISH, 3},
    {"GB18030", "GB18030", "", kSimplified, 4, AREA_CODE_SC, 4},
    {"Big5", "BIG5", "", kTraditional, 5, AREA_CODE_TC, 5},
    {"ASCII", "ASCII", "", kEnglish, 8, AREA_CODE_ENGLISH, 4},
};

TEST_F(DETECT_SUITE, RealSentences)
{
    for (const SentenceCase &c : kSentences) {
#ifndef TESLI_PLAYER_FORM
        // Primary and secondary are set alike, so the row's area is in effect whichever of the two
        // decides. This replaces the English setting made by SetUp.
        tavk_set_areacode(c.library_area, c.library_area);
#endif
        EXPECT_EQ(detect(c.mark + iconv_encoded(c.encoding, c.sentence)), kPlayerForm ? c.player : c.library) << c.name;
    }
}

#ifdef TESLI_PLAYER_FORM

// Scanner's GB18030 and Big5 decoding looks the pairs up in the player's
// code tables, which tunova loads from its table folder on the board.
class PlayerScanner : public DETECT_SUITE {
protected:
    void SetUp() override
    {
        // The order matters: the tables must lie on the board and the program must be selected
        // before convert_init loads them. The base SetUp is not called because this build compiles
        // none.
        board.put_player_tables();
        program_select(PROGRAM_TUNOVA);
        convert_init();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. ScanLineGivesWhatScannerGivesOneCharacterAtATime
        // has already unloaded the tables when it gets here, so convert_uninit must bear being
        // called twice.
        convert_uninit();
        program_select(PROGRAM_NONE);
    }
};

// Gives the expected units for a walk with Scanner, which yields one value a character. The two
// agree as long as the text has no character that needs a surrogate pair, and the sentences have
// none.
std::vector<int> utf16_units(const std::string &utf8)
{
    const std::string le = iconv_encoded("UTF-16LE", utf8);
    std::vector<int> units;
    // Bytes are joined low byte first, so 2D 4E becomes 0x4E2D. Without the casts a char of 0x80
    // or more could be negative, and its sign bits would overwrite the high byte.
    for (size_t i = 0; i + 1 < le.size(); i += 2)
        units.push_back(static_cast<uint8_t>(le[i]) | static_cast<uint8_t>(le[i + 1]) << 8);
    return units;
}

// A length that no decoded character can have, which makes visible whether Scanner stored one.
constexpr int kUnwritten = -7;

struct ScanCase {
    int type;
    std::string text;  // Scanner sees it with its terminating zero
    int unicode;
    int len;
};

// Checks the value and the length as a pair. A character that cannot be decoded gives 0xFFFF and
// leaves the length alone. The UTF-16 unit FFFF gives the same value with a length of 2, so the
// value by itself does not prove a failure.
TEST_F(PlayerScanner, DecodesOneCharacter)
{
    // UTF-8 values follow from the payload bits: E4 B8 AD is 4 << 12 | 0x38 << 6 | 0x2D = 0x4E2D.
    // A sequence cut short runs into the string's terminating zero, which is no continuation or
    // trail byte. In the GB18030 rows 7F is refused as a trail while 40 and 80 on either side of
    // it pass. An unknown type gives 0, except type 0, which gives 1.
    const ScanCase cases[] = {
        {CHAR_SET_UNICODE, bytes({0x4E, 0x2D}), 0x2D4E, 2},
        {CHAR_SET_UNICODE_BE, bytes({0x4E, 0x2D}), 0x4E2D, 2},
        {CHAR_SET_UNICODE, bytes({0xFF, 0xFF}), 0xFFFF, 2},

        {CHAR_SET_UTF8, "A", 0x41, 1},
        {CHAR_SET_UTF8, bytes({0xC3, 0xA9}), 0xE9, 2},
        {CHAR_SET_UTF8, bytes({0xE4, 0xB8, 0xAD}), 0x4E2D, 3},
        {CHAR_SET_UTF8, bytes({0xC0, 0x81}), 0x01, 2},  // overlong forms pass
        {CHAR_SET_UTF8, bytes({0xE4, 'A'}), 0xFFFF, kUnwritten},
        {CHAR_SET_UTF8, bytes({0xE4, 0xB8}), 0xFFFF, kUnwritten},  // cut off by the zero
        {CHAR_SET_UTF8, bytes({0xC3}), 0xFFFF, kUnwritten},
        {CHAR_SET_UTF8, bytes({0xA9}), 0xFFFF, kUnwritten},
        {CHAR_SET_UTF8, bytes({0xF0, 0x9F, 0x98, 0x80}), 0xFFFF, kUnwritten},

        {CHAR_SET_GB18030, "A", 0x41, 1},
        {CHAR_SET_GB18030, bytes({0x80}), 0x80, 1},
        {CHAR_SET_GB18030, bytes({0xD6, 0xD0}), 0x4E2D, 2},
        {CHAR_SET_GB18030, bytes({0x81, 0x40}), 0x4E02, 2},
        {CHAR_SET_GB18030, bytes({0xA3, 0xAC}), 0xFF0C, 2},
        {CHAR_SET_GB18030, bytes({0x81, 0x80}), 0x4E90, 2},
        {CHAR_SET_GB18030, bytes({0xFF, 0x40}), 0xFFFF, kUnwritten},
        {CHAR_SET_GB18030, bytes({0x81, 0x7F}), 0xFFFF, kUnwritten},
        {CHAR_SET_GB18030, bytes({0x81, 0xFF}), 0xFFFF, kUnwritten},
        {CHAR_SET_GB18030, bytes({0x81, 0x30, 0x81, 0x30}), 0xFFFF, kUnwritten},  // four-byte codes
        {CHAR_SET_GB18030, bytes({0xD6}), 0xFFFF, kUnwritten},

        {CHAR_SET_BIG5, "A", 0x41, 1},
        {CHAR_SET_BIG5, bytes({0x80}), 0x80, 1},
        {CHAR_SET_BIG5, bytes({0xA4, 0xA4}), 0x4E2D, 2},
        {CHAR_SET_BIG5, bytes({0xA4, 0x40}), 0x4E00, 2},
        {CHAR_SET_BIG5, bytes({0xA1, 0x40}), 0x3000, 2},
        {CHAR_SET_BIG5, bytes({0x81, 0x40}), 0xFFFF, kUnwritten},
        {CHAR_SET_BIG5, bytes({0xA0, 0x40}), 0xFFFF, kUnwritten},
        {CHAR_SET_BIG5, bytes({0xFF, 0x40}), 0xFFFF, kUnwritten},
        {CHAR_SET_BIG5, bytes({0xA4, 0x7F}), 0xFFFF, kUnwritten},
        {CHAR_SET_BIG5, bytes({0xA4, 0x80}), 0xFFFF, kUnwritten},
        {CHAR_SET_BIG5, bytes({0xA4, 0xA0}), 0xFFFF, kUnwritten},
        {CHAR_SET_BIG5, bytes({0xA4}), 0xFFFF, kUnwritten},

        {0, "A", 1, kUnwritten},
        {6, "A", 0, kUnwritten},
        {CHAR_SET_AUTO, "A", 0, kUnwritten},
        {-1, "A", 0, kUnwritten},
    };
    for (const ScanCase &c : cases) {
        int len = kUnwritten;
        const auto *text = reinterpret_cast<const uint8_t *>(c.text.c_str());
        // The rows have no names, so a failure is identified by the type and the row's index in
        // the table.
        EXPECT_EQ(Scanner(c.type, text, &len), c.unicode) << "type " << c.type << " case " << &c - cases;
        EXPECT_EQ(len, c.len) << "type " << c.type << " case " << &c - cases;
    }
}

// What the lyrics parser does: detect the set, skip the mark, and step
// through the text with Scanner; it must give the text's UTF-16 units.
TEST_F(PlayerScanner, WalksDetectedSentences)
{
    for (const SentenceCase &c : kSentences) {
        const std::string text = iconv_encoded(c.encoding, c.sentence);
        // Detection sees the mark, but the walk below starts behind it, since the mark is not part
        // of the sentence.
        const int set = detect(c.mark + text);
        std::vector<int> units;
        const auto *p = reinterpret_cast<const uint8_t *>(text.c_str());
        for (size_t at = 0; at < text.size();) {
            int len = kUnwritten;
            const int unicode = Scanner(set, p + at, &len);
            // This has to end the test at once. After a failed decode len is still -7, and adding
            // it to the unsigned position would send the loop outside the text.
            ASSERT_NE(unicode, 0xFFFF) << c.name << " at " << at;
            units.push_back(unicode);
            at += len;
        }
        EXPECT_EQ(units, utf16_units(c.sentence)) << c.name;
    }
}

// The lyrics parser's loop before scan_line: one Scanner call a character,
// a UTF-16 unit cut off by the end undecodable.
struct LineScan {
    int stop = SCAN_END;
    std::vector<uint16_t> line;
    size_t used = 0;
};

LineScan scan_by_scanner(int set, const std::string &text, int room)
{
    const auto *p = reinterpret_cast<const uint8_t *>(text.c_str());
    const bool utf16 = set == CHAR_SET_UNICODE || set == CHAR_SET_UNICODE_BE;
    LineScan r;
    while (r.used < text.size()) {
        // Scanner leaves len alone on failure, so the preset makes an undecodable character use up
        // one byte.
        int len = 1;
        // A single byte left over in UTF-16 must not reach Scanner, which would pair it with the
        // string's terminating zero: a lone 'A' in little-endian order would pass for the unit
        // 0x0041.
        const int c = utf16 && text.size() - r.used < 2 ? 0xFFFF : Scanner(set, p + r.used, &len);
        // Counted before the stop is decided, so a newline or an undecodable character is used up
        // although it does not enter the line. The test below is on the decoded value, so the
        // overlong C0 8A ends a line too.
        r.used += size_t(len);
        if (c == 0xFFFF || c == '\n') {
            r.stop = c == '\n' ? SCAN_NEWLINE : SCAN_UNDECODABLE;
            break;
        }
        r.line.push_back(uint16_t(c));
        // Tested as soon as a unit is stored, so a full line takes precedence over the end of the
        // text: "A" with room for 1 stops with SCAN_FULL, not SCAN_END.
        if (int(r.line.size()) == room) {
            r.stop = SCAN_FULL;
            break;
        }
    }
    return r;
}

LineScan scan(int set, const std::string &text, int room)
{
    LineScan r;
    r.line.resize(size_t(room > 0 ? room : 0));
    // If scan_line did not store a count, resizing to size_t(-1) below would throw instead of
    // passing an uncut line on to the comparison.
    int count = -1;
    r.stop = scan_line(set, reinterpret_cast<const uint8_t *>(text.c_str()), text.size(), r.line.data(), room, &count,
                       &r.used);
    r.line.resize(size_t(count));
    return r;
}

// Texts of bytes that lead, continue or end sequences in the five sets,
// among them overlong UTF-8 for "\n", EF BF BF and the UTF-16 unit FFFF
// (both 0xFFFF), leads before the end, and zero bytes.
std::vector<std::string> scan_texts()
{
    const int pool[] = {'\n', '\r', 'A', '[', 0x00, 0x30, 0x40, 0x7E, 0x7F, 0x80, 0x81, 0x8A, 0xA0, 0xA1,
                        0xA4, 0xB8, 0xAD, 0xBF, 0xC0, 0xC3, 0xD6, 0xD0, 0xE4, 0xEF, 0xF9, 0xFE, 0xFF};
    std::vector<std::string> texts = {"", "A", "AB\nC", bytes({0xC0, 0x8A}), bytes({0xEF, 0xBF, 0xBF, 'A'}),
                                      bytes({0xFF, 0xFF, 'A', 0}), bytes({0xD6}), bytes({0xA4})};
    // The seed is fixed, so each run builds the same texts and the text number in a failure
    // message can be looked up again. The first eight numbers are the handwritten texts.
    unsigned seed = 7;
    for (int t = 0; t < 400; ++t) {
        std::string text;
        for (int k = int(seed % 40); k > 0; --k) {
            seed = seed * 1103515245 + 12345;
            // The index comes from the upper bits, because the low bits of such a generator repeat
            // after short periods. The unsigned multiplication above may wrap without harm.
            text += char(pool[(seed >> 16) % (sizeof pool / sizeof pool[0])]);
        }
        texts.push_back(text);
    }
    return texts;
}

// The set's own loop answers as Scanner does one character at a time, with
// the tables loaded (the double-byte sets' loop over the index) and without.
TEST_F(PlayerScanner, ScanLineGivesWhatScannerGivesOneCharacterAtATime)
{
    const std::vector<std::string> texts = scan_texts();
    // The loaded state has to come first: SetUp loaded the tables, and nothing loads them again
    // once they are dropped.
    for (const bool loaded : {true, false}) {
        if (!loaded)
            convert_uninit();
        // Relies on the five set codes being consecutive. Room 1 stops at the first stored unit
        // and room 3 breaks lines early, while 255 exceeds the longest text of 39 bytes, so those
        // scans run to a newline, an undecodable character or the end.
        for (int set = CHAR_SET_UNICODE; set <= CHAR_SET_BIG5; ++set)
            for (const std::string &text : texts)
                for (const int room : {1, 3, 255}) {
                    const LineScan want = scan_by_scanner(set, text, room), got = scan(set, text, room);
                    EXPECT_EQ(got.stop, want.stop) << "set " << set << " room " << room << " text " << &text - &texts[0];
                    EXPECT_EQ(got.used, want.used) << "set " << set << " room " << room << " text " << &text - &texts[0];
                    EXPECT_EQ(got.line, want.line) << "set " << set << " room " << room << " text " << &text - &texts[0];
                }
    }
}

#else

struct AreaCase {
    int area;
    int charset;   // get_cur_charset
    int fallback;  // DetectCharSet of a sample that is not UTF-8
    const char *code_page_name;
    const char *code_page;
    int result;
};

// The two charset columns differ where get_cur_charset says 4 but detection falls back to 8, as
// for English, Spain or Germany. A code page result of 0 does not mean that the area has a page of
// its own: Greece gets cp936 with 0. Areas without an entry also get cp936 written, but with -1.
const AreaCase kAreas[] = {
    {AREA_CODE_ENGLISH, 4, 8, "cp936", "936", 0},
    {AREA_CODE_SC, 4, 4, "cp936", "936", 0},
    {AREA_CODE_JAPAN, 7, 7, "cp932", "932", 0},
    {AREA_CODE_RUSSIAN, 10, 10, "cp1251", "1251", 0},
    {AREA_CODE_SPAIN, 4, 8, "cp936", "936", 0},
    {AREA_CODE_FR, 16, 16, "cp936", "936", 0},
    {AREA_CODE_KOREAN, 6, 6, "cp949", "949", 0},
    {AREA_CODE_TC, 5, 5, "cp950", "950", 0},
    {AREA_CODE_GERMANY, 4, 8, "cp936", "936", 0},
    {AREA_CODE_ITALY, 4, 8, "cp936", "936", 0},
    {AREA_CODE_PORTUGAL, 4, 8, "cp936", "936", 0},
    {AREA_CODE_NETHERLANDS, 4, 8, "cp936", "936", 0},
    {AREA_CODE_SWEDEN, 4, 8, "cp936", "936", 0},
    {AREA_CODE_DENMARK, 4, 8, "cp936", "936", 0},
    {AREA_CODE_NORWAY, 4, 8, "cp936", "936", 0},
    {AREA_CODE_POLAND, 9, 9, "cp1250", "1250", 0},
    {AREA_CODE_GREECE, 12, 12, "cp936", "936", 0},
    {AREA_CODE_FINLAND, 16, 16, "cp936", "936", 0},
    {AREA_CODE_INDIA, 4, 4, "cp936", "936", -1},
    {AREA_CODE_VIETNAM, 17, 17, "cp936", "936", 0},
    {AREA_CODE_INDONESIA, 4, 4, "cp936", "936", -1},
    {AREA_CODE_THAI, 15, 15, "cp936", "936", 0},
    {AREA_CODE_CZECH, 9, 9, "cp1250", "1250", 0},
    {AREA_CODE_TURKEY, 14, 14, "cp936", "936", 0},
    {AREA_CODE_HEBREW, 13, 13, "cp936", "936", 0},
    {AREA_CODE_ARABIC, 11, 11, "cp936", "936", 0},
    {AREA_CODE_MAX, 4, 4, "cp936", "936", -1},
    {-1, 4, 4, "cp936", "936", -1},
    {1000, 4, 4, "cp936", "936", -1},
};

// Every area, set as the primary code and, behind English, as the secondary.
TEST_F(DETECT_SUITE, EffectiveAreaDecides)
{
    for (const AreaCase &c : kAreas) {
        // Behind a primary code other than English the secondary must have no effect. TC is put
        // there because its answers, 5 and cp950, would show up if it were consulted. English
        // needs English behind it, or the secondary would decide.
        const int secondary = c.area == AREA_CODE_ENGLISH ? AREA_CODE_ENGLISH : AREA_CODE_TC;
        const int settings[][2] = {{c.area, secondary}, {AREA_CODE_ENGLISH, c.area}};
        for (const auto &s : settings) {
            tavk_set_areacode(s[0], s[1]);
            const std::string where = "area " + std::to_string(s[0]) + "/" + std::to_string(s[1]);
            EXPECT_EQ(get_cur_charset(), c.charset) << where;
            EXPECT_EQ(detect(ascii(40)), c.fallback) << where;
            // Each buffer just holds the longest name with its zero, "cp1251" and "1251". The
            // filler shows whether the call wrote and ended both strings, which it must do even
            // when it returns -1.
            char charset[7] = "xxxxxx", codepage[5] = "xxxx";
            EXPECT_EQ(tavk_get_cur_charset(charset, codepage), c.result) << where;
            EXPECT_STREQ(charset, c.code_page_name) << where;
            EXPECT_STREQ(codepage, c.code_page) << where;
        }
    }
}

TEST_F(DETECT_SUITE, CodePageNeedsBothBuffers)
{
    tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_TC);
    char charset[7] = "keep", codepage[5] = "keep";
    // With one buffer missing the call must fail before it writes anything, so the buffer that was
    // passed keeps its text.
    EXPECT_EQ(tavk_get_cur_charset(nullptr, codepage), -1);
    EXPECT_EQ(tavk_get_cur_charset(charset, nullptr), -1);
    EXPECT_STREQ(charset, "keep");
    EXPECT_STREQ(codepage, "keep");
    // The same areas with both buffers succeed, which shows that the null pointers caused the
    // failures above.
    EXPECT_EQ(tavk_get_cur_charset(charset, codepage), 0);
    EXPECT_STREQ(charset, "cp950");
    EXPECT_STREQ(codepage, "950");
}

#endif

}  // namespace
