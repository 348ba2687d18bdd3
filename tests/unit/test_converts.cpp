// The text converters against glibc's iconv as an independent second source,
// built once against the library and once against the player form
// (TESLI_PLAYER_FORM). Where the converters differ from iconv on purpose, the
// difference is listed as an exception next to the encoding.
#include "tesli/converts.h"

#include "test_board.h"
#include "text_form.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Each build sees one of the two suite names, so a shared test is written once with
// TEST_F(CONVERTS_SUITE, ...) and runs on the fixture of its form. Tests for one form name
// ConvertsLibraryForm or ConvertsPlayerForm directly and must stay inside the matching #ifdef
// branch, because the other fixture does not exist there.
#define CONVERTS_SUITE TEXT_FORM_SUITE(ConvertsLibraryForm, ConvertsPlayerForm)

namespace fs = std::filesystem;

namespace {

using Units = std::vector<uint16_t>;
using StringConverter = int (*)(uint8_t *, uint16_t *, int);


// ---- iconv, the oracle ----

class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        // iconv_open reports failure with (iconv_t)-1, not with a null pointer. EXPECT is used
        // because a constructor cannot contain a fatal ASSERT, which returns from the function.
        EXPECT_NE(cd_, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
    }
    ~Iconv() { iconv_close(cd_); }
    // The object owns its descriptor. A copy would make two destructors close the same one.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // The whole input converted, or nothing when iconv rejects any of it.
    std::optional<std::string> operator()(const std::string &in)
    {
        // Puts the descriptor back into its initial state. One Iconv serves thousands of calls,
        // and a rejected input may leave a half-read character behind that would otherwise join
        // the next one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv wants a writable source pointer, hence the copy. Four output bytes for each input
        // byte are enough here: a single byte becomes two in UTF-16LE, and a two-byte unit becomes
        // at most three in UTF-8. The 16 spare bytes serve the flush and the empty input.
        std::string copy = in, out(4 * in.size() + 16, '\0');
        char *src = copy.data(), *dst = out.data();
        size_t src_left = copy.size(), dst_left = out.size();
        // The second call, with no input, flushes what the decoder holds back. The CP1258 decoder
        // waits after a base letter for a possible combining mark, so without the flush the last
        // letter of a text could be missing.
        if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) ||
            iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1))
            return std::nullopt;
        // dst_left counts the bytes that were not used, so the difference is the length written.
        out.resize(out.size() - dst_left);
        return out;
    }

private:
    iconv_t cd_;
};

Units utf16_units(const std::string &le)
{
    // Low byte first: 2D 4E gives 0x2D | 0x4E << 8 = 0x4E2D. The uint8_t casts keep a byte from
    // 0x80 up from being sign-extended over the other half. An odd last byte is ignored.
    Units units;
    for (size_t i = 0; i + 1 < le.size(); i += 2)
        units.push_back(static_cast<uint16_t>(uint8_t(le[i]) | uint8_t(le[i + 1]) << 8));
    return units;
}

// iconv's reading of `bytes` as one character of the Basic Multilingual Plane.
std::optional<uint16_t> iconv_char(Iconv &decoder, const std::string &bytes)
{
    const std::optional<std::string> out = decoder(bytes);
    // Two bytes are exactly one UTF-16 unit. A character beyond U+FFFF comes as a surrogate pair
    // of four bytes and counts as no reading, since the converters store single 16-bit units.
    if (!out || out->size() != 2)
        return std::nullopt;
    const uint16_t unicode = utf16_units(*out)[0];
    if (unicode >= 0xD800 && unicode <= 0xDFFF)
        return std::nullopt;
    return unicode;
}

// ---- Running a converter ----

struct Converted {
    Units units;  // what was stored before the first stored 0 (or all dest_len)
    // The converter's own return value, unchanged. Converters disagree on whether it is the number
    // of units or one more, so compare it through result_of().
    int result;
    // False when a unit at or beyond dest_len was overwritten.
    bool guard_intact;
};

// Runs `convert` on an exactly sized heap copy of `text` and its zero byte,
// so that the sanitizers see any read past the zero, into a destination of
// `dest_len` units followed by guard units.
constexpr int kRoomForAll = INT_MIN;

Converted run(StringConverter convert, const std::string &text, int dest_len = kRoomForAll)
{
    // One unit for each byte plus the stored zero is enough, as no converter makes more than one
    // unit from a byte. The marker is INT_MIN, not 0 or -1, because zero and small negative
    // lengths are inputs that the tests pass on purpose.
    if (dest_len == kRoomForAll)
        dest_len = static_cast<int>(text.size()) + 1;
    std::vector<uint8_t> src(text.begin(), text.end());
    src.push_back(0);
    constexpr uint16_t kGuard = 0xBEEF;
    constexpr int kGuards = 8;
    // A negative dest_len gives an array of guards alone, so even a single write then shows. The
    // units in front of the guards start with the same value, so a converter that forgets its
    // closing zero leaves 0xBEEF in the result instead of ending by luck.
    Units dest(static_cast<size_t>(std::max(dest_len, 0)) + kGuards, kGuard);
    Converted c;
    c.result = convert(src.data(), dest.data(), dest_len);
    int n = 0;
    // The length is tested first: a converter that fills the destination stores no zero, and the
    // scan must then stop at the guards. "abc" with dest_len 3 gives n = 3.
    while (n < dest_len && dest[n] != 0)
        ++n;
    c.units.assign(dest.begin(), dest.begin() + n);
    c.guard_intact = std::all_of(dest.begin() + std::max(dest_len, 0), dest.end(),
                                 [](uint16_t u) { return u == kGuard; });
    return c;
}

// The two return conventions in one place: three stored units are reported as 3 or as 4. The extra
// one is added even when no zero was stored, so an empty result gives 0 or 1.
int result_of(int count, bool plus_one) { return plus_one ? count + 1 : count; }

// ---- The tables ----

#ifdef TESLI_PLAYER_FORM

constexpr const char *kTunovaTables = "/usr/local/apps/tunova/table/";


#else

// The sum of the bits in table_probes(): 0x01F for the first five tables and 0xF80 for the other
// five. Bits 0x020 and 0x040 are left out because they select nothing.
constexpr uint32_t kAllTables = 0xF9F;

#endif

// Runs a test from a working directory of its own choosing, as the host of
// the library (or tunova_set) does, and goes back afterwards.
class WorkingDirectory {
public:
    // The old directory is stored before the change. The working directory belongs to the whole
    // process, so these objects have to nest, and the destructor brings the old one back even when
    // an ASSERT leaves the test early.
    explicit WorkingDirectory(const fs::path &dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

// The loaded tables are global state of the converters. Every test therefore starts with a
// complete set and drops it at the end, and a test may unload, replace or shorten tables without
// affecting the next one.
class CONVERTS_SUITE : public testing::Test {
protected:
    TestBoard board;
#ifdef TESLI_PLAYER_FORM
    // The files have to be on the board and the program selected before convert_init(), which
    // reads from the selected program's folder. A result of 1 also comes back when a file is
    // missing, so it does not prove that all four tables are there.
    void SetUp() override
    {
        board.put_player_tables();
        program_select(PROGRAM_TUNOVA);
        ASSERT_EQ(convert_init(), 1);
    }
#else
    void SetUp() override { ASSERT_EQ(convert_init(kAllTables), 1); }
    // The library finds its tables relative to the working directory. As a member this is in force
    // before SetUp() calls convert_init(), and it ends only after TearDown().
    WorkingDirectory cwd{fs::path(TESLI_READER_DIR) / "bin"};
#endif
    // Runs after tests that have already called convert_uninit() themselves, so a second call in a
    // row has to be harmless.
    void TearDown() override { convert_uninit(); }
};

// ---- Double-byte encodings ----

struct Known {
    const char *why;
    // Says whether a mismatch is this known one. An empty `iconv` means that iconv has no single
    // character for the code; `ours` is 0 when the converter stored none.
    std::function<bool(uint16_t code, std::optional<uint16_t> iconv, uint16_t ours)> applies;
};

struct DoubleByteCase {
    const char *name;
    const char *charset;  // iconv's name
    // Can be narrower than `charset`. str_gb18030_to_unicode reads pairs only, so its sentences
    // are written in GBK, which has no four-byte codes; a character outside GBK then skips the
    // sentence instead of failing it.
    const char *sentence_charset;  // the encoding that the sentences are written in
    StringConverter convert;
    // Whether the converter returns one more than the number of units, see result_of().
    bool plus_one;
    // The lowest second byte tried for each lead byte; the sweep goes from here to 0xFE.
    uint8_t first_trail;
    std::vector<Known> known;  // the differences from iconv, each with its reason
};

// The private-use area of the Basic Multilingual Plane, both ends included. Mappings into it are
// where the tables and glibc differ by edition or by user-defined characters.
bool is_private_use(uint16_t u) { return u >= 0xE000 && u <= 0xF8FF; }

// GB18030 two-byte codes that glibc maps as the 2005 edition does; the table
// keeps the 2000 edition's private-use characters for them.
const std::vector<uint16_t> kGlibcGb2005Moves = {
    0xA6D9, 0xA6DA, 0xA6DB, 0xA6DC, 0xA6DD, 0xA6DE, 0xA6DF, 0xA6EC, 0xA6ED, 0xA6F3,
    0xA8BC, 0xFE59, 0xFE61, 0xFE66, 0xFE67, 0xFE6D, 0xFE7E, 0xFE90, 0xFEA0};

// Each exception tests the outcome as well as the code range, so it excuses only the listed
// behaviour. A pair outside the range that became anything but a space would still fail the test.
std::vector<DoubleByteCase> double_byte_cases()
{
    const Known big5_range{"Big5 pairs outside A140-F9FE become a space",
                           [](uint16_t code, auto, uint16_t ours) {
                               return (code < 0xA140 || code > 0xF9FE) && ours == 0x20;
                           }};
    const Known big5_user{"the user-defined area C6A1-C8FE has no records",
                          [](uint16_t code, std::optional<uint16_t> iconv, uint16_t ours) {
                              // `iconv &&` has to come before *iconv. A code that iconv does not
                              // know either never gets here, because two missing characters
                              // already count as agreement.
                              return code >= 0xC6A1 && code <= 0xC8FE && iconv &&
                                     is_private_use(*iconv) && ours == 0;
                          }};
    const Known gb_range{"GB18030 pairs outside 8140-FE4F become a space",
                         [](uint16_t code, auto, uint16_t ours) { return code > 0xFE4F && ours == 0x20; }};
    // Asks for a private-use result from the table. The listed codes from FE59 up lie beyond FE4F,
    // come out as 0x20 and fall under gb_range instead, so this entry matters for the A6xx codes
    // and A8BC.
    const Known gb_2005{"glibc follows the 2005 edition for 19 codes",
                        [](uint16_t code, auto, uint16_t ours) {
                            return is_private_use(ours) &&
                                   std::find(kGlibcGb2005Moves.begin(), kGlibcGb2005Moves.end(), code) !=
                                       kGlibcGb2005Moves.end();
                        }};
    // Two rows depend on the form. big5_to_unicode counts the extra unit only in the library.
    // gb18030_to_unicode turns four-byte codes into spaces in the player, so there its sentences
    // have to stay within GBK; the library reads them and can take full GB18030.
    std::vector<DoubleByteCase> cases = {
        {"str_Big5ToUnicode", "BIG5", "BIG5", str_Big5ToUnicode, true, 0x40, {big5_range, big5_user}},
        {"big5_to_unicode", "BIG5", "BIG5", big5_to_unicode, !kPlayerForm, 0x40, {big5_range, big5_user}},
        {"str_gb18030_to_unicode", "GB18030", "GBK", str_gb18030_to_unicode, true, 0x40, {gb_range, gb_2005}},
        {"gb18030_to_unicode", "GB18030", kPlayerForm ? "GBK" : "GB18030", gb18030_to_unicode, false, 0x40, {gb_range, gb_2005}},
    };
#ifndef TESLI_PLAYER_FORM
    // No exceptions: each of the pairs tried has to agree with iconv, including those that neither
    // side knows.
    cases.push_back({"str_Cp949_to_unicode", "CP949", "CP949", str_Cp949_to_unicode, true, 0x40, {}});
    cases.push_back({"str_Cp932_to_unicode",
                     "CP932",
                     "CP932",
                     str_Cp932_to_unicode,
                     true,
                     0x40,
                     {{"the user-defined area F040-F9FC has no records",
                       [](uint16_t code, std::optional<uint16_t> iconv, uint16_t ours) {
                           // Only a missing character is excused. If the table gained records for
                           // this area that differ from iconv's, the test would report them.
                           return code >= 0xF040 && code <= 0xF9FC && iconv && is_private_use(*iconv) &&
                                  ours == 0;
                       }}}});
#endif
    return cases;
}

// UTF-8 written as escapes, so the bytes do not depend on how the compiler reads the source. A
// sentence that an encoding cannot express is skipped for it, as the Korean one is for Big5; the
// ASCII one runs for each converter.
const char *const kSentences[] = {
    "Hello, world! 1234567890",
    "\xe4\xb8\xad\xe6\x96\x87\xe6\xb5\x8b\xe8\xaf\x95\xef\xbc\x8c\xe6\x88\x91\xe7\x88\xb1\xe8\xaf\xbb\xe4\xb9\xa6\xe3\x80\x82",  // 中文测试，我爱读书。
    "\xe5\x9c\x8b\xe8\xaa\x9e\xe6\x96\x87\xe5\xad\xb8 ABC \xe8\x87\xba\xe7\x81\xa3",  // 國語文學 ABC 臺灣
    "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 \xed\x85\x8c\xec\x8a\xa4\xed\x8a\xb8",       // 한국어 테스트
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88",  // 日本語のテキスト
};

// Goes from small to large for each converter: single pairs against iconv, then a long random text
// of the pairs that agreed, then sentences. The pair sweep finds wrong records; the running text
// finds errors in stepping from one character to the next.
TEST_F(CONVERTS_SUITE, DoubleByteConvertersAgreeWithIconv)
{
    // A fixed seed, so a failure comes back with the same text on the next run.
    std::mt19937 random(1234);
    for (const DoubleByteCase &c : double_byte_cases()) {
        SCOPED_TRACE(c.name);
        Iconv decoder("UTF-16LE", c.charset);
        // The pairs for which both sides gave the same character. Known exceptions stay out, so
        // the expected units of the random text can be put together from iconv's readings alone.
        std::vector<std::pair<std::string, uint16_t>> alphabet;
        // Every pair, character for character (str_gb18030_to_unicode
        // prints a line for each).
        captured_stdout([&] {
        // 126 lead bytes times 191 trail bytes are 24066 pairs, valid or not. Invalid ones such as
        // a trail of 0x7F are kept, since the converter has to agree with iconv on those as well.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = c.first_trail; trail <= 0xFE; ++trail) {
                const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
                const std::string pair = bytes({lead, trail});
                const std::optional<uint16_t> expected = iconv_char(decoder, pair);
                const Converted got = run(c.convert, pair);
                // A pair without a record is stored as 0, which ends the text and leaves no units.
                // Here that becomes 0 again, to be compared with value_or(0) for a code that iconv
                // rejects.
                const uint16_t ours = got.units.empty() ? 0 : got.units[0];
                // An ASSERT inside the lambda leaves the lambda, not the test. The rest of the
                // sweep is dropped and the checks after captured_stdout still run.
                ASSERT_LE(got.units.size(), 1u) << std::hex << code;
                ASSERT_EQ(got.result, result_of(static_cast<int>(got.units.size()), c.plus_one));
                if (ours == expected.value_or(0)) {
                    // Two zeros agree as well, but a pair without a character must not enter the
                    // alphabet: it would end the random text at that point.
                    if (expected)
                        alphabet.emplace_back(pair, *expected);
                    continue;
                }
                const bool known = std::any_of(c.known.begin(), c.known.end(),
                                               [&](const Known &k) { return k.applies(code, expected, ours); });
                EXPECT_TRUE(known) << std::hex << "code " << code << ": ours " << ours << ", iconv "
                                   << expected.value_or(0);
            }
        }
        });
        // Shows that the sweep found real characters, and keeps `random() % alphabet.size()` from
        // dividing by zero.
        ASSERT_GT(alphabet.size(), 7000u);
        // Random text of valid characters and ASCII, converted as a whole.
        std::string text;
        Units expected;
        for (int i = 0; i < 4000; ++i) {
            if (random() % 4 == 0) {
                // Gives 0x01 to 0x7F. Zero is left out because it would end the text for the
                // converter while iconv would go on.
                const char ascii = static_cast<char>(1 + random() % 0x7F);
                text += ascii;
                expected.push_back(static_cast<uint16_t>(ascii));
            } else {
                const auto &[pair, unicode] = alphabet[random() % alphabet.size()];
                text += pair;
                expected.push_back(unicode);
            }
        }
        // Confirms first that iconv reads the joined text as it read the single characters. Only
        // then is `expected` a fair measure for the converter.
        ASSERT_EQ(utf16_units(*decoder(text)), expected);
        Converted got;
        captured_stdout([&] { got = run(c.convert, text); });
        EXPECT_EQ(got.units, expected);
        // 4000 characters were added, so the result is 4000 or 4001 by the converter's convention.
        EXPECT_EQ(got.result, result_of(static_cast<int>(expected.size()), c.plus_one));
        // Real sentences, where the encoding has all their characters.
        Iconv encoder(c.sentence_charset, "UTF-8");
        // The reference goes straight from UTF-8 to UTF-16 and not through the encoding under
        // test.
        Iconv to_utf16("UTF-16LE", "UTF-8");
        for (const char *sentence : kSentences) {
            const std::optional<std::string> encoded = encoder(sentence);
            // The encoder gives nothing when even one character of the sentence is missing from
            // the encoding.
            if (!encoded)
                continue;
            Converted sentence_got;
            captured_stdout([&] { sentence_got = run(c.convert, *encoded); });
            EXPECT_EQ(sentence_got.units, utf16_units(*to_utf16(sentence))) << sentence;
        }
    }
}

// Takes each character that the forward table yields and looks it up backwards. The answer is
// compared with iconv's encoding, not with the starting code, because two codes can share a
// character: for U+5341 only one of its two Big5 codes can come back.
TEST_F(CONVERTS_SUITE, ReverseLookupsAgreeWithIconv)
{
    struct Case {
        const char *charset;
        uint16_t (*to_unicode)(uint16_t);
        uint16_t (*from_unicode)(uint16_t);
        const char *encoder_charset;
        // GB18030 alone treats the euro sign as the single byte 0x80, where iconv gives another
        // code.
        bool euro_is_0x80;
    };
    // The player's Unicode-to-GB18030 table is the GBK subset.
    const Case cases[] = {
        {"BIG5", Big5ToUnicode, UnicodeToBig5, "BIG5", false},
        {"GB18030", Gb18030ToUnicode, UnicodeToGb18030, kPlayerForm ? "GBK" : "GB18030", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.charset);
        Iconv encoder(c.encoder_charset, "UTF-16LE");
        int checked = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const uint16_t unicode = c.to_unicode(static_cast<uint16_t>(lead << 8 | trail));
                if (unicode <= 0x20 || is_private_use(unicode))
                    continue;
                // UTF-16LE input, low byte first: U+4E00 is passed as 00 4E.
                const std::optional<std::string> code =
                    encoder(bytes({unicode & 0xFF, unicode >> 8}));
                // The euro sign is the single byte 0x80 for the converters.
                const uint16_t expected =
                    unicode == 0x20AC && c.euro_is_0x80 ? 0x80
                    : code && code->size() == 2 ? static_cast<uint16_t>(uint8_t((*code)[0]) << 8 | uint8_t((*code)[1])) : 0;
                // `expected` is 0 when iconv has no code or one that is not two bytes long. The
                // library's GB18030 encoder can answer with four bytes, which a 16-bit lookup
                // cannot return.
                EXPECT_EQ(c.from_unicode(unicode), expected) << std::hex << unicode;
                ++checked;
            }
        }
        // Without this a lookup that answers 0 for everything would pass, as each code would be
        // skipped above.
        EXPECT_GT(checked, 13000);
    }
}

// ---- UTF-8 ----

TEST_F(CONVERTS_SUITE, Utf8AgreesWithIconvBothWays)
{
    Iconv to_utf16("UTF-16LE", "UTF-8");
    Iconv to_utf8("UTF-8", "UTF-16LE");
    std::string text;
    Units units;
    // Starts at 1 because zero ends the text. The counter is 32 bits wide: a uint16_t would wrap
    // from 0xFFFF to 0 and never leave the loop.
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        // Surrogates are halves of a pair and have no UTF-8 form of their own; iconv would reject
        // the whole text for one of them.
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        units.push_back(static_cast<uint16_t>(u));
    }
    std::mt19937 random(99);
    // In ascending order the lengths would change only twice, at U+0080 and U+0800. Shuffled,
    // characters of one, two and three bytes follow each other in many combinations.
    std::shuffle(units.begin(), units.end(), random);
    std::string le;
    for (uint16_t u : units)
        le += bytes({u & 0xFF, u >> 8});
    const std::string utf8 = *to_utf8(le);

    ASSERT_EQ(utf16_units(*to_utf16(utf8)), units);
    const Converted decoded = run(utf8_to_unicode, utf8);
    EXPECT_EQ(decoded.units, units);
    // utf8_to_unicode returns the plain number of units, without the extra one.
    EXPECT_EQ(decoded.result, static_cast<int>(units.size()));

    Units src = units;
    src.push_back(0);
    // UnicodeToUtf8 takes no destination length, so the caller has to provide for the worst case:
    // three bytes for each unit and one for the zero. The 0xEE filling makes a missing zero
    // visible.
    std::vector<uint8_t> encoded(3 * units.size() + 1, 0xEE);
    EXPECT_EQ(UnicodeToUtf8(src.data(), encoded.data()), static_cast<int>(utf8.size()));
    EXPECT_EQ(std::string(encoded.begin(), encoded.begin() + utf8.size()), utf8);
    EXPECT_EQ(encoded[utf8.size()], 0);
}

TEST_F(CONVERTS_SUITE, Utf8CharactersAndInvalidSequences)
{
    struct Case {
        std::string text;
        Units units;
        // How many bytes were replaced by 0x7F.
        int invalid;
    };
    // After an invalid sequence only its first byte is replaced and reading resumes at the next.
    // In E4 B8 'A' the lead lacks its third byte and gives 0x7F, B8 cannot start a character and
    // gives another, then 'A' follows. Four-byte sequences do not fit a 16-bit unit, so each of
    // their bytes is replaced. Two-byte forms are decoded without a check for overlong codes, so
    // C0 80 becomes 0 and 'a' is never reached.
    const Case cases[] = {
        {bytes({0xE4, 0xB8, 0xAD}), {0x4E2D}, 0},
        {bytes({0xC3, 0xA9}), {0x00E9}, 0},
        {bytes({0xE4, 'A'}), {0x7F, 'A'}, 1},
        {bytes({0xE4, 0xB8, 'A'}), {0x7F, 0x7F, 'A'}, 2},  // the continuation byte on its own too
        {bytes({0xF0, 0x9F, 0x98, 0x80}), {0x7F, 0x7F, 0x7F, 0x7F}, 4},
        {bytes({0xC0, 0x80, 'a'}), {}, 0},  // an overlong zero ends the text
        {bytes({0xE4}), {0x7F}, 1},          // cut short by the zero byte
        {bytes({0xE4, 0xB8}), {0x7F, 0x7F}, 2},
        {"", {}, 0},
    };
    for (const Case &c : cases) {
        const Units &expected = c.units;
        Converted once;
        const std::string out = captured_stdout([&] { once = run(utf8_to_unicode, c.text); });
        EXPECT_EQ(once.units, expected);
        EXPECT_EQ(once.result, static_cast<int>(expected.size()));
        // The message comes once for a text, however many bytes were invalid.
        EXPECT_EQ(out, c.invalid ? "utf8 string err!\n" : "");

        // Starts at -1 so that a count that is never written cannot pass for 0 errors.
        int errors = -1;
        std::vector<uint8_t> src(c.text.begin(), c.text.end());
        src.push_back(0);
        Units dest(c.text.size() + 1, 0xBEEF);
        const int result = utf8_to_unicode2(src.data(), dest.data(), static_cast<int>(dest.size()), &errors);
        // Unlike utf8_to_unicode, this variant returns one more than the number of units, so an
        // empty text gives 1. In exchange for the printed message it hands the number of errors to
        // the caller.
        EXPECT_EQ(result, static_cast<int>(expected.size()) + 1);
        EXPECT_EQ(errors, c.invalid);
    }
    // A value that none of the inputs can produce, so the test can tell "not stored" from "stored
    // as zero".
    uint16_t unicode = 0x1234;
    uint8_t lone_lead[] = {0xE4, 'A', 0};
    // A lead byte without its continuation bytes gives length 0. A loop that advances by this
    // result has to handle 0 itself or it stays where it is.
    EXPECT_EQ(Utf8ToUnicode(lone_lead, &unicode), 0);
    EXPECT_EQ(unicode, 0x1234);  // untouched
    uint8_t zero[] = {0};
    // The zero byte is an ordinary character of length 1 here, so 0 as a result means invalid and
    // nothing else.
    EXPECT_EQ(Utf8ToUnicode(zero, &unicode), 1);
    EXPECT_EQ(unicode, 0);
}

TEST_F(CONVERTS_SUITE, UnicodeToUtf8Encodings)
{
    struct Case {
        Units units;
        std::string utf8;
    };
    // The third row sits on the borders between lengths: U+07FF is the last two-byte character (DF
    // BF), U+0800 the first with three (E0 A0 80), and U+FFFF the largest unit there is.
    const Case cases[] = {
        {{0x00E9}, bytes({0xC3, 0xA9})},
        {{0x4E2D}, bytes({0xE4, 0xB8, 0xAD})},
        {{'a', 0x07FF, 0x0800, 0xFFFF}, bytes({'a', 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF})},
        {{}, ""},
    };
    for (const Case &c : cases) {
        Units src = c.units;
        src.push_back(0);
        // Worst case plus the zero, and four more bytes that have to stay 0xEE. The third row
        // writes 1 + 2 + 3 + 3 = 9 bytes, its zero is out[9], and out[10] must be untouched.
        std::vector<uint8_t> out(3 * c.units.size() + 1 + 4, 0xEE);
        EXPECT_EQ(UnicodeToUtf8(src.data(), out.data()), static_cast<int>(c.utf8.size()));
        EXPECT_EQ(std::string(out.begin(), out.begin() + c.utf8.size()), c.utf8);
        EXPECT_EQ(out[c.utf8.size()], 0);
        EXPECT_EQ(out[c.utf8.size() + 1], 0xEE);
    }
}

// ---- What every string converter shares ----

struct StringConverterCase {
    const char *name;
    StringConverter convert;
    bool plus_one;
};

// The converters that can be tested with the same ASCII input. ksc_to_unicode belongs here
// although it has no table, because bytes below 0x80 need none.
std::vector<StringConverterCase> string_converters()
{
    std::vector<StringConverterCase> cases = {
        {"big5_to_unicode", big5_to_unicode, !kPlayerForm},
        {"str_Big5ToUnicode", str_Big5ToUnicode, true},
        {"str_gb18030_to_unicode", str_gb18030_to_unicode, true},
        {"gb18030_to_unicode", gb18030_to_unicode, false},
        {"utf8_to_unicode", utf8_to_unicode, false},
    };
#ifndef TESLI_PLAYER_FORM
    const StringConverterCase more[] = {
        {"ksc_to_unicode", ksc_to_unicode, true},
        {"str_Cp949_to_unicode", str_Cp949_to_unicode, true},
        {"str_Cp932_to_unicode", str_Cp932_to_unicode, true},
        {"str_koi8r_to_unicode", str_koi8r_to_unicode, true},
        {"str_windows_1251_to_unicode", str_windows_1251_to_unicode, true},
        {"str_iso_8859_1_to_unicode", str_iso_8859_1_to_unicode, true},
        {"str_iso_8859_2_to_unicode", str_iso_8859_2_to_unicode, true},
        {"str_iso_8859_5_to_unicode", str_iso_8859_5_to_unicode, true},
        {"str_iso_8859_6_to_unicode", str_iso_8859_6_to_unicode, true},
        {"str_iso_8859_7_to_unicode", str_iso_8859_7_to_unicode, true},
        {"str_iso_8859_8_to_unicode", str_iso_8859_8_to_unicode, true},
        {"str_iso_8859_9_to_unicode", str_iso_8859_9_to_unicode, true},
        {"str_iso_8859_11_to_unicode", str_iso_8859_11_to_unicode, true},
        {"str_iso_8859_15_to_unicode", str_iso_8859_15_to_unicode, true},
        {"str_Windows_1258_to_unicode", str_Windows_1258_to_unicode, true},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
#endif
    return cases;
}

// The texts are plain ASCII, so the rows hold for each converter whatever its encoding, and only
// the return convention has to be told apart.
TEST_F(CONVERTS_SUITE, DestinationLengthAndResultConvention)
{
    struct Case {
        std::string text;
        int dest_len;
        Units units;
    };
    // dest_len counts units, not bytes. With "abc" and 3 the text fills the destination and no
    // zero follows, so a caller who needs one has to pass the length less one and add it. Zero and
    // negative lengths store nothing and still return 0 or 1.
    const Case cases[] = {
        {"abc", 10, {'a', 'b', 'c'}},  // ends with the stored zero
        {"abc", 3, {'a', 'b', 'c'}},   // full: no zero stored
        {"abc", 2, {'a', 'b'}},
        {"", 5, {}},
        {"abc", 0, {}},
        {"abc", -3, {}},
    };
    for (const StringConverterCase &converter : string_converters()) {
        SCOPED_TRACE(converter.name);
        for (const Case &c : cases) {
            Converted got;
            captured_stdout([&] { got = run(converter.convert, c.text, c.dest_len); });
            EXPECT_EQ(got.units, c.units) << c.text << " " << c.dest_len;
            EXPECT_EQ(got.result, result_of(static_cast<int>(c.units.size()), converter.plus_one))
                << c.text << " " << c.dest_len;
            // Catches a closing zero written behind a destination that is already full, which
            // neither the units nor the result would show.
            EXPECT_TRUE(got.guard_intact) << c.text << " " << c.dest_len;
        }
    }
}

// A lead byte whose trail would be the terminating zero, or a four-byte
// GB18030 code cut short by it, ends the text there; run() lets the
// sanitizers catch any read past the zero.
TEST_F(CONVERTS_SUITE, CutOffSequencesEndAtTheZeroByte)
{
    struct Case {
        StringConverter convert;
        bool plus_one;
        std::string text;
        Units units;
    };
    // A zero in the place of a trail byte is the end of the text, not part of a pair. This has to
    // be checked before the range: 81 00 lies outside the Big5 range and would otherwise become a
    // space and step over the end. The GB18030 rows stop after one, two and three bytes of a code.
    const Case cases[] = {
        {str_Big5ToUnicode, true, bytes({'a', 0xA4}), {'a'}},
        {str_Big5ToUnicode, true, bytes({0x81}), {}},  // its pair would be outside the range
        {str_gb18030_to_unicode, true, bytes({0xB0}), {}},
        {gb18030_to_unicode, false, bytes({'a', 0xB0}), {'a'}},
        {gb18030_to_unicode, false, bytes({0x81, 0x30}), {}},
        {gb18030_to_unicode, false, bytes({0x81, 0x30, 0x81}), {}},
#ifndef TESLI_PLAYER_FORM
        {str_Cp949_to_unicode, true, bytes({0xB0}), {}},
        {str_Cp932_to_unicode, true, bytes({0x88}), {}},
        {ksc_to_unicode, true, bytes({'k', 0xB0}), {'k'}},
#endif
    };
    for (const Case &c : cases) {
        Converted got;
        // Eight units are more than any row needs, so the conversion ends because of the text and
        // not for lack of room.
        captured_stdout([&] { got = run(c.convert, c.text, 8); });
        EXPECT_EQ(got.units, c.units);
        EXPECT_EQ(got.result, result_of(static_cast<int>(c.units.size()), c.plus_one));
    }
}

TEST_F(CONVERTS_SUITE, Big5PairsOutsideTheRangeAndMissingCharacters)
{
    struct Case {
        StringConverter convert;
        std::string text;
        Units units;
    };
    // Two kinds of bad pair behave differently. Outside the range, 81 40 gives 0x20 and the next
    // pair A4 40 is still read as U+4E00. Inside it, A1 7F has no record, its 0 is stored as the
    // end, and the valid A4 40 after it is lost. 84 31 A4 37 is U+FFFD, the last four-byte code of
    // the plane with a record; the player steps over all four bytes for one space.
    const Case cases[] = {
        // A pair outside A140-F9FE is a space and the text goes on.
        {str_Big5ToUnicode, bytes({0x81, 0x40, 0xA4, 0x40}), {0x20, 0x4E00}},
        {str_Big5ToUnicode, bytes({0xFA, 0x40, 'x'}), {0x20, 'x'}},
        // A pair inside the range without a record ends the text.
        {str_Big5ToUnicode, bytes({0xA4, 0x40, 0xA1, 0x7F, 0xA4, 0x40}), {0x4E00}},
        {str_gb18030_to_unicode, bytes({0xB0, 0xA1, 0xB0, 0x7F, 'x'}), {0x554A}},
        // 81 30 81 30 is the first four-byte code for gb18030_to_unicode,
        // and two pairs below 8140 for str_gb18030_to_unicode.
        {str_gb18030_to_unicode, bytes({0x81, 0x30, 0x81, 0x30}), {0x20, 0x20}},
        {gb18030_to_unicode, bytes({0x81, 0x30, 0x81, 0x30, 'x'}),
         {kPlayerForm ? uint16_t{0x20} : uint16_t{0x0080}, 'x'}},
        {gb18030_to_unicode, bytes({0x84, 0x31, 0xA4, 0x37}), {kPlayerForm ? uint16_t{0x20} : uint16_t{0xFFFD}}},
    };
    for (const Case &c : cases) {
        Converted got;
        captured_stdout([&] { got = run(c.convert, c.text); });
        EXPECT_EQ(got.units, c.units);
    }
}

TEST_F(CONVERTS_SUITE, EuroSignAndAsciiLookups)
{
    EXPECT_EQ(Gb18030ToUnicode(0x0080), 0x20AC);
    EXPECT_EQ(UnicodeToGb18030(0x20AC), 0x0080);
    // 0x7F is the last value that passes through unchanged. In GB18030 the next one, 0x80, is
    // already the euro sign.
    for (uint16_t ascii : {0x00, 0x41, 0x7F}) {
        EXPECT_EQ(Big5ToUnicode(ascii), ascii);
        EXPECT_EQ(UnicodeToBig5(ascii), ascii);
        EXPECT_EQ(Gb18030ToUnicode(ascii), ascii);
        EXPECT_EQ(UnicodeToGb18030(ascii), ascii);
    }
    // The space is the lookup's own answer and not an addition by the string converters.
    EXPECT_EQ(Gb18030ToUnicode(0x8130), 0x20);  // below the two-byte range
    EXPECT_EQ(UnicodeToBig5(0x4E00), 0xA440);
    // Ten Unicode values have two Big5 codes; the search finds iconv's.
    EXPECT_EQ(UnicodeToBig5(0x5341), 0xA451);
}

// With no table loaded every lookup gives 0, also below 0x80, and says so
// where its table is a missing one worth a message.
TEST_F(CONVERTS_SUITE, LookupsWithoutTables)
{
    // Undoes what SetUp() loaded; the lookups need no convert_init() to be called.
    convert_uninit();
    struct Case {
        const char *name;
        std::function<unsigned()> lookup;
        const char *message;
    };
    // `message` is empty for a lookup that stays silent. The ASCII and euro answers need no
    // record, yet they too depend on the table being there: U+20AC gives 0 here, not 0x80.
    const std::vector<Case> cases = {
        {"Big5ToUnicode", [] { return Big5ToUnicode(0x41); }, ""},
        {"UnicodeToBig5", [] { return UnicodeToBig5(0x41); }, "NULL == unicode_big5_tbl\n"},
        {"Gb18030ToUnicode", [] { return Gb18030ToUnicode(0x41); }, "NULL == gb18030_unicode_tbl\n"},
        {"UnicodeToGb18030", [] { return UnicodeToGb18030(0x20AC); }, ""},
#ifndef TESLI_PLAYER_FORM
        {"Gb18030ToUnicodeDword", [] { return Gb18030ToUnicodeDword(0x41); }, ""},
        {"UnicodeToGb18030Dword", [] { return UnicodeToGb18030Dword(0x41); }, ""},
        {"Cp949ToUnicode", [] { return Cp949ToUnicode(0x41); }, "NULL == cp949_to_unicode_tbl\n"},
        {"Cp932ToUnicode", [] { return Cp932ToUnicode(0x41); }, "NULL == cp932_unicode_tbl\n"},
        {"KscToUnicode", [] { return KscToUnicode(0x41); }, ""},
        {"UnicodeToKsc", [] { return UnicodeToKsc(0x41); }, ""},
#endif
    };
    for (const Case &c : cases) {
        // Starts at 1 so that the expected 0 has to come from the lookup.
        unsigned got = 1;
        EXPECT_EQ(captured_stdout([&] { got = c.lookup(); }), c.message) << c.name;
        EXPECT_EQ(got, 0u) << c.name;
    }
    // The string converters still pass ASCII and stop at the first pair.
    Converted got;
    // The first line is the converter's own, the second comes from the lookup of B0 A1. It appears
    // once, since the 0 ends the text before 'b'.
    const std::string out = captured_stdout([&] { got = run(str_gb18030_to_unicode, bytes({'a', 0xB0, 0xA1, 'b'})); });
    EXPECT_EQ(got.units, Units{'a'});
    EXPECT_EQ(out, "str_gb18030_to_unicode....!\nNULL == gb18030_unicode_tbl\n");
}

#ifdef TESLI_PLAYER_FORM

// ---- The player form ----

TEST_F(ConvertsPlayerForm, UnicodeToUtf8StopsOnceTheBoundIsReached)
{
    struct Case {
        int len;
        // Bytes stored in front of the closing zero.
        int written;
    };
    // Three characters of three bytes each.
    const Case cases[] = {{0, 0}, {1, 3}, {3, 3}, {4, 6}, {6, 6}, {7, 9}, {100, 9}};
    for (const Case &c : cases) {
        uint16_t src[] = {0x4E2D, 0x6587, 0x5B57, 0};
        // The bound is tested between characters, so the last one may go past it: with len 4 the
        // second character starts at 3 and ends at 6. That is at most len + 2 bytes and a zero, so
        // a caller's buffer needs len + 3. The four further bytes show whether more is written.
        std::vector<char> buf(c.len + 3 + 4, '\x55');
        EXPECT_EQ(unicode_to_utf8(src, buf.data(), c.len), c.written) << c.len;
        EXPECT_EQ(buf[c.written], 0) << c.len;
        EXPECT_EQ(buf[c.written + 1], '\x55') << c.len;
    }
}

TEST_F(ConvertsPlayerForm, TablesComeFromTheProgramsFolder)
{
    convert_uninit();
    // Confirms that the tables from SetUp() are gone, so the answers below come from the loads in
    // this test.
    ASSERT_EQ(Big5ToUnicode(0xA440), 0);

    // tunova_set reads "./table/" under its working directory.
    const std::string dir = board.path("/usr/local/apps/tunova_set");
    board.put_player_tables("/usr/local/apps/tunova_set/table/");
    // With this file gone from tunova's folder, a working Big5 lookup can only have come from
    // tunova_set's copy. It also sets up the missing file for the second half.
    board.remove(std::string(kTunovaTables) + "big5_unicode_tbl.bin");
    program_select(PROGRAM_TUNOVA_SET);
    // Has to follow program_select(), which drops a directory set earlier.
    convert_set_table_dir("./table/");
    {
        // Only the load needs the working directory. The tables stay in memory, so the lookup
        // after the block works from anywhere.
        WorkingDirectory cwd(dir);
        EXPECT_EQ(convert_init(), 1);
    }
    EXPECT_EQ(Big5ToUnicode(0xA440), 0x4E00);

    // tunova reads its own folder (the program's choice ends with it), where
    // a file is now missing: skipped.
    program_select(PROGRAM_TUNOVA);
    // The load also discards what was there: the Big5 table from the other folder is not kept when
    // its file is missing. Success here means that no file was too short, not that each table is
    // present.
    EXPECT_EQ(convert_init(), 1);
    EXPECT_EQ(Big5ToUnicode(0xA440), 0);
    EXPECT_EQ(UnicodeToBig5(0x4E00), 0xA440);
}

TEST_F(ConvertsPlayerForm, ShortTableFile)
{
    // The number printed for each table's failure, in the order in which the tables are loaded and
    // listed in PLAYER_TABLES.
    const int numbers[] = {31, 45, 59, 73};
    for (int i = 0; i < 4; ++i) {
        // Restores the file cut in the round before, so that exactly one is short.
        board.put_player_tables();
        const std::string path = std::string(kTunovaTables) + PLAYER_TABLES[i];
        board.write(path, board.read(path).substr(0, 100));
        int result = -1;
        EXPECT_EQ(captured_stdout([&] { result = convert_init(); }),
                  "convert_init," + std::to_string(numbers[i]) + ": error\n");
        EXPECT_EQ(result, 0);
        // The tables before it are loaded, it and those after it are not.
        const bool loaded[] = {Big5ToUnicode(0xA440) != 0, UnicodeToBig5(0x4E00) != 0,
                               Gb18030ToUnicode(0xB0A1) != 0, UnicodeToGb18030(0x554A) != 0};
        // For i = 2 the tables 0 and 1 answer and 2 and 3 do not. All four were loaded by SetUp(),
        // so a failed load does not leave old contents in place. The library form differs: there
        // the later tables stay as they were.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(loaded[t], t < i) << PLAYER_TABLES[i] << " " << t;
    }
}

#else

// ---- The library form ----

// Each bit's table, with a lookup that answers only when it is loaded.
struct TableProbe {
    // The bit that selects the table in the parameter of convert_init().
    uint32_t bit;
    std::function<bool()> loaded;
};

// Each probe compares with the exact character, so a wrong table fails as a missing one does. The
// codes are chosen to need the table: ISO-8859-5 is asked for F0 because A1 to EF follow a formula
// and answer without it, and Windows-1258 for CC, which without its table gives 0x00CC and not
// 0x0300.
const std::vector<TableProbe> &table_probes()
{
    static const std::vector<TableProbe> probes = {
        {0x001, [] { return Big5ToUnicode(0xA440) == 0x4E00; }},
        {0x002, [] { return UnicodeToBig5(0x4E00) == 0xA440; }},
        {0x004, [] { return Gb18030ToUnicode(0xB0A1) == 0x554A; }},
        {0x008, [] { return UnicodeToGb18030(0x554A) == 0xB0A1; }},
        {0x010, [] { return Gb18030ToUnicodeDword(0x81308130) == 0x0080; }},
        {0x080, [] { return Cp949ToUnicode(0xB0A1) == 0xAC00; }},
        {0x100, [] { return Cp932ToUnicode(0x889F) == 0x4E9C; }},
        {0x200, [] { uint8_t b = 0xA1; return Iso_8859_2_to_unicode(&b) == 0x0104; }},
        {0x400, [] { uint8_t b = 0xF0; return Iso_8859_5_to_unicode(&b) == 0x2116; }},
        {0x800, [] { uint8_t b = 0xCC; return Windows_1258_to_unicode(&b) == 0x0300; }},
    };
    return probes;
}

// The bits of the tables that answer now.
uint32_t loaded_bits()
{
    uint32_t bits = 0;
    // Some lookups print a message when their table is missing. Captured here, it cannot mix with
    // the output that a test compares.
    captured_stdout([&] {
        for (const TableProbe &p : table_probes())
            if (p.loaded())
                bits |= p.bit;
    });
    return bits;
}

// The parameter describes the whole state wanted afterwards: tables with a set bit are loaded,
// those with a clear bit are freed. It is not a list of tables to add.
TEST_F(ConvertsLibraryForm, ConvertInitLoadsAndFreesByBits)
{
    EXPECT_EQ(loaded_bits(), kAllTables);
    struct Step {
        uint32_t param;
        uint32_t loaded;
    };
    // Each step starts from the one before. From 0x01C to 0x104 the table 0x004 stays, 0x008 and
    // 0x010 are freed and 0x100 is loaded. Bits without a table are ignored and are no error, so
    // 0xFFFFFFFF asks for everything.
    const Step steps[] = {
        {0x003, 0x003}, {0x003, 0x003},  // twice: both Big5 tables stay
        {0x000, 0x000},                  // and are freed
        {0x060, 0x000},                  // bits that select nothing
        {0x01C, 0x01C}, {0x104, 0x104}, {0xA80, 0xA80}, {0xFFFFFFFF, kAllTables},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(convert_init(s.param), 1) << std::hex << s.param;
        EXPECT_EQ(loaded_bits(), s.loaded) << std::hex << s.param;
    }
    convert_uninit();
    EXPECT_EQ(loaded_bits(), 0u);
    EXPECT_EQ(convert_init(0x001), 1);  // after convert_uninit: loaded afresh
    EXPECT_EQ(loaded_bits(), 0x001u);
}

// A scratch reader directory on the test's board: bin/ to run from, share/
// with the tables.
struct ScratchReader {
    explicit ScratchReader(const TestBoard &board) : board(board)
    {
        // A full copy of the tables, so a test can cut or remove files without touching the shared
        // reader directory.
        for (const auto &entry : fs::directory_iterator(fs::path(TESLI_READER_DIR) / "share"))
            board.write("/reader/share/" + entry.path().filename().string(), host_file(entry.path().string()));
        // The directory has to exist before a WorkingDirectory can enter it.
        fs::create_directories(board.path("/reader/bin"));
    }
    // Leaves the first `size` bytes. It is const because it changes a file on the board and no
    // member.
    void truncate(const std::string &file, size_t size) const
    {
        board.write("/reader/share/" + file, board.read("/reader/share/" + file).substr(0, size));
    }
    // Not owned: the board has to live longer than this object.
    const TestBoard &board;
};

TEST_F(ConvertsLibraryForm, ShortTableFileStopsLoading)
{
    struct Case {
        const char *file;
        uint32_t bit;
        int number;
    };
    // In the order of loading, which is not the order of the bits: both tables from Unicode come
    // after all the double-byte ones to Unicode, so 0x002 follows 0x100.
    const Case cases[] = {
        {"big5_unicode_tbl.bin", 0x001, 82},          {"gb18030_unicode_tbl.bin", 0x004, 109},
        {"gb18030_unicode_tbldword.bin", 0x010, 136}, {"cp949_unicode_tbl.bin", 0x080, 163},
        {"cp932_unicode_tbl.bin", 0x100, 190},        {"unicode_big5_tbl.bin", 0x002, 217},
        {"unicode_gb18030_tbl.bin", 0x008, 244},      {"iso_8859_2_unicode_tbl.bin", 0x200, 271},
        {"iso_8859_5_unicode_tbl.bin", 0x400, 298},   {"windows_1258_unicode_tbl.bin", 0x800, 325},
    };
    // In load order: a table before the short one is loaded, the ones after
    // it keep what they had (here: nothing).
    uint32_t before = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh board for each row, so only this row's file is short.
        TestBoard scratch_board;
        ScratchReader reader(scratch_board);
        reader.truncate(c.file, 12);
        WorkingDirectory cwd(scratch_board.path("/reader/bin"));
        // Tables after the short one keep their contents, so without this those of the round
        // before would show up in loaded_bits().
        convert_uninit();
        int result = -1;
        EXPECT_EQ(captured_stdout([&] { result = convert_init(kAllTables); }),
                  "convert_init," + std::to_string(c.number) + ": error\n");
        EXPECT_EQ(result, 0);
        // In the third row `before` is 0x005: the two tables ahead of the four-byte one are
        // loaded, the short one and all later ones are not.
        EXPECT_EQ(loaded_bits(), before);
        before |= c.bit;
    }
}

TEST_F(ConvertsLibraryForm, ShortTableFileLeavesLaterTablesAsTheyWere)
{
    // Still runs in the fixture's directory, so this loads the intact Unicode-to-Big5 table and
    // frees the others.
    ASSERT_EQ(convert_init(0x002), 1);
    ScratchReader reader(board);
    reader.truncate("big5_unicode_tbl.bin", 54011);
    board.remove("/reader/share/cp949_unicode_tbl.bin");
    WorkingDirectory cwd(board.path("/reader/bin"));
    // A missing file is skipped without a message.
    EXPECT_EQ(captured_stdout([] { EXPECT_EQ(convert_init(0x082), 1); }), "");
    // The table asked for with 0x080 has no file, so the call succeeded without it. Check the
    // lookups, not the result, to learn whether a table is there.
    EXPECT_EQ(loaded_bits(), 0x002u);
    EXPECT_EQ(captured_stdout([] { EXPECT_EQ(convert_init(0x001), 0); }), "convert_init,82: error\n");
    // The Big5 table was not kept half-filled, and Unicode-to-Big5 (later in
    // the order, its bit now clear) was left as it was.
    EXPECT_EQ(loaded_bits(), 0x002u);
}

TEST_F(ConvertsLibraryForm, ConvertInitLocalByArea)
{
    struct Case {
        // The primary and the second area code. The second decides only when the primary one is
        // English.
        int pri, sec;
        const char *message;
        uint32_t loaded;
    };
    // The bits show which tables an area needs: both directions for Chinese, one table for most
    // others. The Czech area shares Poland's but prints nothing. In the NULL rows convert_init()
    // is not called, so nothing is freed.
    const Case cases[] = {
        {AREA_CODE_SC, 0, "converts init SC\n", 0x01C},
        {AREA_CODE_ENGLISH, AREA_CODE_SC, "converts init SC\n", 0x01C},
        {AREA_CODE_ENGLISH, AREA_CODE_TC, "converts init TC\n", 0x003},
        {AREA_CODE_KOREAN, 0, "converts init KOREAN\n", 0x080},
        {AREA_CODE_JAPAN, 0, "converts init JAPAN\n", 0x100},
        {AREA_CODE_RUSSIAN, 0, "converts init RUSSIAN\n", 0x400},
        {AREA_CODE_POLAND, 0, "converts init POLAND\n", 0x200},
        {AREA_CODE_CZECH, 0, "", 0x200},
        {AREA_CODE_VIETNAM, 0, "", 0x800},
        {AREA_CODE_ENGLISH, AREA_CODE_ENGLISH, "converts init NULL", kAllTables},  // no call
        {AREA_CODE_GREECE, 0, "converts init NULL", kAllTables},
        {99, 0, "converts init NULL", kAllTables},
    };
    for (const Case &c : cases) {
        // A full set before each row makes the two outcomes distinct: an area with tables frees
        // the rest, one without leaves all of them.
        ASSERT_EQ(convert_init(kAllTables), 1);
        tavk_set_areacode(c.pri, c.sec);
        int result = -1;
        EXPECT_EQ(captured_stdout([&] { result = convert_init_local(); }), c.message) << c.pri;
        // Also 1 when there was nothing to load.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(loaded_bits(), c.loaded) << c.pri;
    }
    // The area codes are process-wide and the fixture does not reset them. AreaCodes expects these
    // two as the starting values.
    tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_SC);
}

TEST_F(ConvertsLibraryForm, AreaCodes)
{
    // The values before anything was set, which is why the other tests put them back.
    EXPECT_EQ(tavk_get_areacode(), AREA_CODE_ENGLISH);
    EXPECT_EQ(tavk_get_sec_areacode(), AREA_CODE_SC);
    tavk_set_areacode(-5, 300);  // not checked
    EXPECT_EQ(tavk_get_areacode(), -5);
    EXPECT_EQ(tavk_get_sec_areacode(), 300);
    tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_SC);
}

TEST_F(ConvertsLibraryForm, LocalToUnicodeByEffectiveArea)
{
    struct Case {
        int pri, sec;
        std::string text;
        Units units;
        int result;
        const char *printed;
    };
    // The result follows the converter that the area selects: A4 40 'a' as Big5 gives two units
    // and 3, while 81 30 81 30 as GB18030 gives one unit and 1. India and the unknown code -1 both
    // end up with UTF-8, where C3 A9 is one character. The number printed is the area code itself,
    // with a second line when English defers to the second one.
    const Case cases[] = {
        {AREA_CODE_ENGLISH, AREA_CODE_TC, bytes({0xA4, 0x40, 'a'}), {0x4E00, 'a'}, 3,
         "local to unicode: 0\nlocal is English, use second 7\nlocal to unicode: big5\n"},
        {AREA_CODE_SC, AREA_CODE_TC, bytes({0x81, 0x30, 0x81, 0x30}), {0x0080}, 1,
         "local to unicode: 1\nlocal to unicode: gb18030\n"},
        {AREA_CODE_KOREAN, 0, bytes({0xB0, 0xA1}), {0xAC00}, 2, "local to unicode: 6\nlocal to unicode: cp949\n"},
        {AREA_CODE_JAPAN, 0, bytes({0x88, 0x9F}), {0x4E9C}, 2, "local to unicode: 2\nlocal to unicode: cp932\n"},
        {AREA_CODE_RUSSIAN, 0, bytes({0xC0}), {0x0410}, 2, "local to unicode: 3\nlocal to unicode: windows1251\n"},
        {AREA_CODE_ENGLISH, AREA_CODE_ENGLISH, bytes({0xC0}), {0x00C0}, 2,
         "local to unicode: 0\nlocal is English, use second 0\n"},
        {AREA_CODE_GERMANY, 0, bytes({0xE4}), {0x00E4}, 2, "local to unicode: 8\n"},
        {AREA_CODE_POLAND, 0, bytes({0xA1}), {0x0104}, 2, "local to unicode: 15\n"},
        {AREA_CODE_GREECE, 0, bytes({0xC1}), {0x0391}, 2, "local to unicode: 16\n"},
        {AREA_CODE_VIETNAM, 0, bytes({0xCC}), {0x0300}, 2, "local to unicode: 19\n"},
        {AREA_CODE_THAI, 0, bytes({0xA1}), {0x0E01}, 2, "local to unicode: 21\n"},
        {AREA_CODE_TURKEY, 0, bytes({0xD0}), {0x011E}, 2, "local to unicode: 23\n"},
        {AREA_CODE_HEBREW, 0, bytes({0xE0}), {0x05D0}, 2, "local to unicode: 24\n"},
        {AREA_CODE_ARABIC, 0, bytes({0xC7}), {0x0627}, 2, "local to unicode: 25\n"},
        {AREA_CODE_INDIA, 0, bytes({0xC3, 0xA9}), {0x00E9}, 1, "local to unicode: 18\n"},
        {-1, 0, bytes({0xC3, 0xA9}), {0x00E9}, 1, "local to unicode: -1\n"},
    };
    for (const Case &c : cases) {
        tavk_set_areacode(c.pri, c.sec);
        Units dest(16, 0xBEEF);
        std::vector<uint8_t> src(c.text.begin(), c.text.end());
        src.push_back(0);
        int result = -1;
        EXPECT_EQ(captured_stdout([&] { result = local_to_unicode(src.data(), dest.data(), 16); }), c.printed);
        EXPECT_EQ(result, c.result) << c.pri;
        // Compares one unit more than the text, so the closing zero is checked too and not left as
        // 0xBEEF.
        EXPECT_EQ(Units(dest.begin(), dest.begin() + c.units.size() + 1),
                  [&] { Units u = c.units; u.push_back(0); return u; }()) << c.pri;
    }
    tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_SC);
    // France's converter reports every byte it converts.
    tavk_set_areacode(AREA_CODE_FR, 0);
    // A4 is the euro sign in ISO-8859-15 but U+00A4 in ISO-8859-1, so this byte tells the two
    // converters apart.
    uint8_t euro[] = {0xA4, 0};
    Units dest(4);
    // The closing zero is reported like a character, yet the result is 2: one unit and the extra
    // one.
    EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(local_to_unicode(euro, dest.data(), 4), 2); }),
              "local to unicode: 5\n*src = 0xa4\ndest = 0x20ac\n*src = 0x00\ndest = 0x0000\n");
    EXPECT_EQ(dest[0], 0x20AC);
    tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_SC);
}

// Checks the lookup, its reverse and the string converter together, for each four-byte code up to
// 8431A439.
TEST_F(ConvertsLibraryForm, FourByteGb18030AgreesWithIconv)
{
    Iconv decoder("UTF-16LE", "GB18030");
    // The characters that glibc gives the 19 two-byte codes it maps as the
    // 2005 edition does; it has no four-byte codes for them.
    std::vector<uint16_t> moved_to_two_bytes;
    for (uint16_t code : kGlibcGb2005Moves)
        moved_to_two_bytes.push_back(*iconv_char(decoder, bytes({code >> 8, code & 0xFF})));
    for (int b1 = 0x81; b1 <= 0x84; ++b1)
        for (int b2 = 0x30; b2 <= 0x39; ++b2)
            for (int b3 = 0x81; b3 <= 0xFE; ++b3)
                for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                    // The first byte is widened before the shift: 0x81 << 24 does not fit a signed
                    // 32-bit int.
                    const uint32_t code = uint32_t(b1) << 24 | b2 << 16 | b3 << 8 | b4;
                    // The end of the 16-bit range: 8431A437 is U+FFFD, and the two codes after it
                    // are U+FFFE and U+FFFF. Later codes are passed over.
                    if (code > 0x8431A439)
                        continue;
                    const std::optional<uint16_t> expected = iconv_char(decoder, bytes({b1, b2, b3, b4}));
                    const Converted got = run(gb18030_to_unicode, bytes({b1, b2, b3, b4}));
                    const uint16_t ours = got.units.empty() ? 0 : got.units[0];
                    EXPECT_EQ(Gb18030ToUnicodeDword(code), ours);
                    // Only codes with a character can be traced back. The reverse has to return
                    // this very code, so no two four-byte codes may share a character.
                    if (ours != 0) {
                        EXPECT_EQ(UnicodeToGb18030Dword(ours), code);
                    }
                    if (ours == expected.value_or(0))
                        continue;
                    // glibc follows the 2005 edition, which swaps some
                    // characters with the private-use area; the table keeps
                    // out U+FFFE and U+FFFF.
                    const bool moved =
                        std::count(moved_to_two_bytes.begin(), moved_to_two_bytes.end(), ours) > 0;
                    // For a moved character the table still has a four-byte code where glibc has
                    // nothing or a private-use character. Any other difference fails, except that
                    // the last two codes may give 0.
                    const bool known = (moved && (!expected || is_private_use(*expected))) ||
                                       (code >= 0x8431A438 && ours == 0);
                    EXPECT_TRUE(known) << std::hex << code << ": ours " << ours << ", iconv "
                                       << expected.value_or(0);
                }
}

// The single-byte code pages, byte for byte, with their differences from
// iconv.
TEST_F(ConvertsLibraryForm, SingleByteConvertersAgreeWithIconv)
{
    struct Known {
        uint8_t byte;
        // The unit that the converter has to give, where iconv gives another.
        uint16_t ours;
        const char *why;
    };
    struct Case {
        const char *charset;
        StringConverter convert;
        // Null for the code pages that have no lookup of their own to compare with.
        uint16_t (*lookup)(uint8_t *);
        std::vector<Known> known;
        std::string untested_in_text;  // bytes left out of the running text
    };
    // 64 entries, 0x80 to 0xBF, each expected to come back as its own value.
    std::vector<Known> koi8r_box;
    for (int b = 0x80; b < 0xC0; ++b)
        koi8r_box.push_back({uint8_t(b), uint16_t(b), "KOI8-R bytes below C0 stand for themselves"});
    // For AD the formula gives 0xAD + 0x360 = 0x040D, where the standard has the soft hyphen. The
    // five CP1258 bytes are combining marks: each converts correctly alone, but after a letter
    // iconv could merge the two into one unit.
    const Case cases[] = {
        {"ISO-8859-1", str_iso_8859_1_to_unicode, Iso_8859_1_to_unicode, {}, ""},
        {"ISO-8859-2", str_iso_8859_2_to_unicode, Iso_8859_2_to_unicode, {}, ""},
        {"ISO-8859-5", str_iso_8859_5_to_unicode, Iso_8859_5_to_unicode,
         {{0xAD, 0x040D, "0xA1-0xEF follow the formula byte + 0x360"}}, ""},
        {"ISO-8859-6", str_iso_8859_6_to_unicode, Iso_8859_6_to_unicode, {}, ""},
        {"ISO-8859-7", str_iso_8859_7_to_unicode, Iso_8859_7_to_unicode, {}, ""},
        {"ISO-8859-8", str_iso_8859_8_to_unicode, Iso_8859_8_to_unicode, {}, ""},
        {"ISO-8859-9", str_iso_8859_9_to_unicode, Iso_8859_9_to_unicode, {}, ""},
        {"ISO-8859-11", str_iso_8859_11_to_unicode, Iso_8859_11_to_unicode, {}, ""},
        {"ISO-8859-15", str_iso_8859_15_to_unicode, Iso_8859_15_to_unicode, {}, ""},
        {"KOI8-R", str_koi8r_to_unicode, nullptr, koi8r_box, ""},
        {"CP1251", str_windows_1251_to_unicode, nullptr, {}, ""},
        // glibc composes a letter with a following combining mark.
        {"CP1258", str_Windows_1258_to_unicode, Windows_1258_to_unicode,
         {{0x80, 0x0080, "the table is the code page without the euro sign"}},
         bytes({0xCC, 0xD2, 0xDE, 0xEC, 0xF2})},
    };
    std::mt19937 random(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.charset);
        Iconv decoder("UTF-16LE", c.charset);
        std::vector<std::pair<uint8_t, uint16_t>> alphabet;
        for (int b = 1; b <= 0xFF; ++b) {
            const std::optional<uint16_t> expected = iconv_char(decoder, bytes({b}));
            Converted got;
            captured_stdout([&] { got = run(c.convert, bytes({b})); });
            ASSERT_LE(got.units.size(), 1u) << b;
            ASSERT_EQ(got.result, static_cast<int>(got.units.size()) + 1);
            const uint16_t ours = got.units.empty() ? 0 : got.units[0];
            if (c.lookup) {
                uint8_t byte = static_cast<uint8_t>(b);
                // The lookup has to agree with the string converter even for bytes that iconv does
                // not know.
                captured_stdout([&] { EXPECT_EQ(c.lookup(&byte), ours) << b; });
            }
            if (!expected)
                continue;  // iconv knows no character for it
            const auto known = std::find_if(c.known.begin(), c.known.end(), [&](const Known &k) { return k.byte == b; });
            if (known != c.known.end()) {
                // The exact value is required, so a change in a known difference is noticed as
                // well. The byte then stays out of the running text, whose expected units come
                // from iconv.
                EXPECT_EQ(ours, known->ours) << known->why;
                continue;
            }
            EXPECT_EQ(ours, *expected) << std::hex << b;
            if (c.untested_in_text.find(char(b)) == std::string::npos)
                alphabet.emplace_back(uint8_t(b), *expected);
        }
        std::string text;
        Units expected;
        for (int i = 0; i < 2000; ++i) {
            const auto &[b, unicode] = alphabet[random() % alphabet.size()];
            text += char(b);
            expected.push_back(unicode);
        }
        // Fails here, and not at the converter, if iconv joins characters of the text. That is
        // what the bytes in untested_in_text would cause.
        ASSERT_EQ(utf16_units(*decoder(text)), expected);
        Converted got;
        captured_stdout([&] { got = run(c.convert, text); });
        EXPECT_EQ(got.units, expected);
    }
}

// Without their tables ISO-8859-2 and -5 give 0 for the bytes they look up
// (ending the text); Windows-1258 gives the byte.
TEST_F(ConvertsLibraryForm, SingleByteConvertersWithoutTables)
{
    convert_uninit();
    struct Case {
        StringConverter convert;
        std::string text;
        Units units;
    };
    // ISO-8859-2 looks bytes up only from A1, so A0 passes and A1 ends the text. ISO-8859-5 still
    // computes A1 + 0x360 = 0x0401 and stops at F0, the first byte that needs the table.
    // Windows-1258 has no byte that ends the text.
    const Case cases[] = {
        {str_iso_8859_2_to_unicode, bytes({'a', 0xA0, 0xA1, 'b'}), {'a', 0xA0}},
        {str_iso_8859_5_to_unicode, bytes({0xA1, 0xF0, 'b'}), {0x0401}},
        {str_Windows_1258_to_unicode, bytes({0xCC, 0x80, 'b'}), {0xCC, 0x80, 'b'}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.convert, c.text).units, c.units);
}

// The single-byte tables are searched from their first record: of two
// records for one byte the first answers, a byte field past 0xFF answers for
// no byte. Loading other tables changes the answers of the string converters
// as it changes those of the lookups.
TEST_F(ConvertsLibraryForm, SingleByteTablesAnswerWithTheirFirstRecord)
{
    // Builds a table file of four-byte records, byte field and character, both low byte first:
    // {0xCC, 0x0300} becomes CC 00 00 03. It is padded to `count` records because a file that is
    // too short would make convert_init() fail. The padding's 0x1FF must match no byte, though its
    // low half is FF.
    auto table = [](std::vector<std::pair<int, int>> records, size_t count) {
        std::string s;
        records.resize(count, {0x1FF, 0x2222});
        for (auto [byte, unicode] : records)
            s += bytes({byte & 0xFF, byte >> 8, unicode & 0xFF, unicode >> 8});
        return s;
    };
    ScratchReader reader(board);
    // A search that compared only the low half would stop at 0x1CC and answer 0x1111. One that
    // took the last match would answer 0x1234.
    board.write("/reader/share/windows_1258_unicode_tbl.bin", table({{0x1CC, 0x1111}, {0xCC, 0x0300}, {0xCC, 0x1234}}, 36));
    board.write("/reader/share/iso_8859_2_unicode_tbl.bin", table({{0xA1, 0x0104}, {0xA2, 0x02D8}, {0xA1, 0x4444}}, 95));
    // Empties the tables that the fixture loaded, so the answers below come from the two files
    // just written.
    convert_uninit();
    {
        WorkingDirectory cwd(board.path("/reader/bin"));
        // 0x200 and 0x800, the two tables replaced above.
        ASSERT_EQ(convert_init(0xA00), 1);
    }
    uint8_t cc = 0xCC, a1 = 0xA1, a3 = 0xA3;
    EXPECT_EQ(Windows_1258_to_unicode(&cc), 0x0300);
    EXPECT_EQ(Iso_8859_2_to_unicode(&a1), 0x0104);
    EXPECT_EQ(Iso_8859_2_to_unicode(&a3), 0) << "no record";
    // CD has no record and stands for itself in Windows-1258. In ISO-8859-2 a byte without a
    // record gives 0, so in the next check A3 ends the text and 'x' is lost.
    EXPECT_EQ(run(str_Windows_1258_to_unicode, bytes({0xCC, 0xCD, 'x'})).units, (Units{0x0300, 0xCD, 'x'}));
    EXPECT_EQ(run(str_iso_8859_2_to_unicode, bytes({0xA2, 0xA1, 0xA3, 'x'})).units, (Units{0x02D8, 0x0104}));
    // The device's own tables again.
    convert_uninit();
    ASSERT_EQ(convert_init(0xA00), 1);
    // A3 had no record in the scratch table and has one here, so a converter that kept earlier
    // answers would fail.
    EXPECT_EQ(run(str_iso_8859_2_to_unicode, bytes({0xA3, 'x'})).units, (Units{0x0141, 'x'}));
    EXPECT_EQ(run(str_Windows_1258_to_unicode, bytes({0xCC, 'x'})).units, (Units{0x0300, 'x'}));
    convert_uninit();
    EXPECT_EQ(run(str_iso_8859_2_to_unicode, bytes({0xA3, 'x'})).units, Units{}) << "without the table";
}

TEST_F(ConvertsLibraryForm, HalfWidthKatakanaAndKsc)
{
    // The single bytes A1-DF are records of their own for the lookup; the
    // string converter pairs every byte from 0x80 up.
    for (uint16_t b = 0xA1; b <= 0xDF; ++b)
        EXPECT_EQ(Cp932ToUnicode(b), 0xFF61 + (b - 0xA1));
    // A0 lies just below the half-width range, which runs from U+FF61 for A1 to U+FF9F for DF.
    EXPECT_EQ(Cp932ToUnicode(0x00A0), 0);
    EXPECT_EQ(Cp932ToUnicode(0xFC4C), 0);
    EXPECT_EQ(Cp949ToUnicode(0x8140), 0);
    // The KSC tables have no file.
    EXPECT_EQ(KscToUnicode(0xB0A1), 0);
    EXPECT_EQ(UnicodeToKsc(0xAC00), 0);
    // The first pair finds no table and ends the text, while the ASCII before it is kept.
    EXPECT_EQ(run(ksc_to_unicode, bytes({'a', 0xB0, 0xA1})).units, Units{'a'});
}

TEST_F(ConvertsLibraryForm, ArabicPresentationForms)
{
    struct Case {
        uint16_t (*lookup)(uint16_t);
        uint16_t letter, form;
    };
    // A letter without the requested form comes back unchanged, so callers need no test of their
    // own: alef stays 0x0627 at the head, and 'a' passes through. Lam, 0x0644, has a form of its
    // own in each of the three joined positions.
    const Case cases[] = {
        {UnicodeToHead, 0x0644, 0xFEDF}, {UnicodeToHead, 0x0627, 0x0627},  // alef has no initial form
        {UnicodeToMid, 0x0644, 0xFEE0},  {UnicodeToEnd, 0x0644, 0xFEDE},
        {UnicodeToEnd, 0x0627, 0xFE8E},  {UnicodeToEnd, 0x0621, 0x0621},
        {UnicodeToSingle, 0x0621, 0xFE80}, {UnicodeToSingle, 0x06D2, 0xFBAE},
        {UnicodeToSingle, 'a', 'a'},     {UnicodeToMid, 0x06D0, 0xFBE7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.lookup(c.letter), c.form) << std::hex << c.letter;
}

#endif

}  // namespace
