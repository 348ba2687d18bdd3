// The lyrics: LRC grammar, decoding in every set the detection finds, the
// sort's order of equal times, the lookups, and the lyrics path.
#include "lyrics.h"

#include "program.h"
#include "regular_file.h"
#include "special_files.h"
#include "tesli/converts.h"
#include "tesli/detect.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<int, std::u16string>>;

const char kLyrics[] = "/mnt/sd/music/song.lrc";
// A file that begins with these three bytes is read as UTF-8 whatever follows, which keeps the
// grammar tests independent of the detection.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// Copies a text that ends in a zero unit, one unit at a time, because uint16_t and char16_t are
// distinct types. The pointer must not be null.
std::u16string text_of(const uint16_t *text)
{
    std::u16string s;
    for (; *text; ++text)
        s += static_cast<char16_t>(*text);
    return s;
}

// Copies the current list as pairs of second and text. No list and an empty list both come out
// empty, so a test that has to tell them apart looks at get_lrc_list itself.
Entries entries()
{
    Entries list;
    const SequenceList *l = get_lrc_list();
    for (int i = 0; l && i < l->count; ++i) {
        const auto *item = static_cast<const LrcItem *>(l->items[i]);
        list.emplace_back(item->time, text_of(item->text));
    }
    return list;
}

std::u16string repeated(size_t n, char16_t c) { return std::u16string(n, c); }

class Lyrics : public testing::Test {
protected:
    TestBoard board;
    // If the assertion here fails, the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        board.put_player_tables();
        program_select(PROGRAM_TUNOVA);
        ASSERT_EQ(convert_init(), 1);
    }
    void TearDown() override
    {
        // The lookups take no list as an argument and work on a shared one, so a list left behind
        // would be seen by the next test.
        lrc_list_free();
        convert_uninit();
    }
    // Writes the bytes as the song's lyrics file and returns what lrcParse does: the character set
    // found, or 0 when no list was built. Each call replaces the file and the list of the call
    // before.
    int parse(const std::string &file_bytes)
    {
        board.write(kLyrics, file_bytes);
        return lrcParse(kLyrics);
    }
};

struct GrammarCase {
    const char *name;
    std::string lines;  // UTF-8, written after the mark
    Entries expected;   // in list order
};

// A line's text is joined from all its parts outside the tags and goes with each valid time.
// Fractions are dropped, so "[01:05.5]" is 65. Only the first three minute characters count:
// "[123x:00]" is 123 * 60 = 7380, and "[0001:05]" is 5. After an invalid tag the later ones on the
// line are still removed from the text but add no time, so "[00:05][xx:10]A[00:20]B" gives only 5
// with "AB".
std::vector<GrammarCase> grammar_cases()
{
    // The tag "[00:01]" has 7 characters, so these texts make lines of 254 and 255. A "\r" before
    // the line end counts too: 7 + 246 + 1 = 254 still passes.
    const std::string a247(247, 'a'), a248(248, 'a');
    // In the case of the reversed run, the list A 10, B 10, C 5 has C exchanged with A, which puts
    // A behind B. The two are equal, so they are not exchanged again, and C, B, A remains.
    return {
        {"two tags, one text", "[00:12.34][01:02.00]Hello\n", {{12, u"Hello"}, {62, u"Hello"}}},
        {"ID tags are invalid", "[ti:Title]\n[ar:Artist]\n", {}},
        {"no tag counts after an invalid one", "[00:05][xx:10]A[00:20]B\n", {{5, u"AB"}}},
        {"invalid first tag", "[xx:10][00:01]a\n", {}},
        {"text before, between and after tags", "x[00:01]y[00:02]z\n", {{1, u"xyz"}, {2, u"xyz"}}},
        {"minute forms", "[1:5]a\n[01:05.5]b\n[001:05.123]c\n", {{65, u"a"}, {65, u"b"}, {65, u"c"}}},
        {"minutes beyond three characters are ignored", "[0001:05]a\n[123x:00]b\n", {{5, u"a"}, {7380, u"b"}}},
        {"a non-digit among the first three minutes", "[0x1:05]a\n", {}},
        {"seconds of a bare fraction", "[00:.5]a\n", {{0, u"a"}}},
        {"fraction with a non-digit", "[00:1.x]a\n", {}},
        {"fraction beyond three digits unchecked", "[00:07.123x]a\n", {{7, u"a"}}},
        {"seconds with a bare point", "[00:59.]a\n", {{59, u"a"}}},
        {"seconds above 59 count", "[00:75]a\n", {{75, u"a"}}},
        {"three second digits", "[00:123]a\n", {}},
        {"seconds not a number", "[00:1a]a\n[00:x]b\n", {}},
        {"empty minutes or seconds are skipped", "[:10][10:][00:03]a\n", {{3, u"a"}}},
        {"[:] ends the line", "[00:01]a[:]b[00:02]c\n", {{1, u"a"}}},
        {"a tag without a colon is invalid", "[abc][00:01]a\n", {}},
        {"\"[\" without \"]\" is text", "[00:01]a[b\n", {{1, u"a[b"}}},
        {"a tag runs to the next \"]\"", "[00:01]a]b[[00:02]c\n", {{1, u"a]bc"}}},
        {"\"\\r\\n\" ends a line as \"\\n\" does", "[00:01]a\r\n[00:02]b\n", {{1, u"a"}, {2, u"b"}}},
        {"a \"\\r\" not before \"\\n\" is text", "[00:01]a\rb\n", {{1, u"a\rb"}}},
        {"last line without \"\\n\"", "[00:01]x\n[00:02]last line", {{1, u"x"}, {2, u"last line"}}},
        {"lines without tags", "plain\n\n[00:01]x\n", {{1, u"x"}}},
        {"an undecodable byte ends the line", "[00:01]a\xFF" "b[00:02]c\n", {{1, u"a"}, {2, u"bc"}}},
        {"a sequence cut off by the end", "[00:01]a\xE4\xB8", {{1, u"a"}}},
        {"sorted by time", "[00:30]c\n[00:10]a\n[00:20]b\n", {{10, u"a"}, {20, u"b"}, {30, u"c"}}},
        {"equal times keep their order", "[00:10]A\n[00:10]B\n", {{10, u"A"}, {10, u"B"}}},
        {"the exchanges reverse a run", "[00:10]A\n[00:10]B\n[00:05]C\n", {{5, u"C"}, {10, u"B"}, {10, u"A"}}},
        // 254 characters before "\n" is the longest line; 255 end the parsing.
        {"254 characters", "[00:01]" + a247 + "\n[00:02]b\n", {{1, repeated(247, u'a')}, {2, u"b"}}},
        {"254 characters with \"\\r\"", "[00:01]" + a247.substr(1) + "\r\n[00:02]b\n",
         {{1, repeated(246, u'a')}, {2, u"b"}}},
        {"255 characters stop", "[00:01]x\n[00:02]" + a248 + "\n[00:03]c\n", {{1, u"x"}}},
        {"255 characters with \"\\r\" stop", "[00:01]x\n[00:02]" + a247 + "\r\n[00:03]c\n", {{1, u"x"}}},
        {"a last line of 255 characters", "[00:01]x\n[00:02]" + a248, {{1, u"x"}}},
    };
}

TEST_F(Lyrics, ParsesTheGrammar)
{
    for (const GrammarCase &c : grammar_cases()) {
        // The mark matters here: most of these lines are plain ASCII, which without it is reported
        // as GB18030.
        EXPECT_EQ(parse(kUtf8Mark + c.lines), CHAR_SET_UTF8) << c.name;
        EXPECT_EQ(entries(), c.expected) << c.name;
    }
}

// The lines are encoded with iconv_name and put after the mark, which is written as it is. The set
// is what the parse has to return for the result.
struct EncodingCase {
    const char *name;
    std::string mark;
    const char *iconv_name;
    int set;
};

// The same lines in every set: a "\r\n", a line of two tags, an ID tag and a
// last line without "\n". The Chinese text has enough Big5 pairs with a low
// trail byte for the detection to tell Big5 from GB18030.
TEST_F(Lyrics, DecodesEverySet)
{
    const std::string lines =
        "[ti:月亮]\n[00:01.50]人在天上\r\n[00:03][00:07]大山下\n[00:05]月亮代表我的心";
    // The list is in order of time, so the line with two tags appears twice, at 3 and at 7, around
    // the later line at 5. The ID tag adds nothing, and the half second of the first tag is
    // dropped.
    const Entries expected = {{1, u"人在天上"}, {3, u"大山下"}, {5, u"月亮代表我的心"}, {7, u"大山下"}};
    const EncodingCase cases[] = {
        {"UTF-16 LE", bytes({0xFF, 0xFE}), "UTF-16LE", CHAR_SET_UNICODE},
        {"UTF-16 BE", bytes({0xFE, 0xFF}), "UTF-16BE", CHAR_SET_UNICODE_BE},
        {"UTF-8 with its mark", kUtf8Mark, "UTF-8", CHAR_SET_UTF8},
        {"UTF-8 without a mark", "", "UTF-8", CHAR_SET_UTF8},
        {"GB18030", "", "GB18030", CHAR_SET_GB18030},
        {"Big5", "", "BIG5", CHAR_SET_BIG5},
    };
    for (const EncodingCase &c : cases) {
        EXPECT_EQ(parse(c.mark + iconv_encoded(c.iconv_name, lines)), c.set) << c.name;
        EXPECT_EQ(entries(), expected) << c.name;
    }
}

// A character cut off by the end of the file is no character, and decoding
// never reads beyond the file's bytes.
TEST_F(Lyrics, CutOffLastCharacter)
{
    const std::string line = "[00:01]人";
    // Each file ends in one byte that only begins a character: half of a two-byte unit, or a lead
    // byte without its trail byte. The Big5 file has one more line, at 0 seconds, to give the
    // detection more pairs to go by.
    const struct {
        const char *name;
        std::string file;
        int set;
    } cases[] = {
        {"UTF-16 LE, half a unit", bytes({0xFF, 0xFE}) + iconv_encoded("UTF-16LE", line) + "A", CHAR_SET_UNICODE},
        {"UTF-16 BE, half a unit", bytes({0xFE, 0xFF}) + iconv_encoded("UTF-16BE", line) + "A", CHAR_SET_UNICODE_BE},
        {"GB18030, a lead byte", iconv_encoded("GB18030", line) + bytes({0xC8}), CHAR_SET_GB18030},
        {"Big5, a lead byte", iconv_encoded("BIG5", "[00:00]人在上\n" + line) + bytes({0xA4}), CHAR_SET_BIG5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parse(c.file), c.set) << c.name;
        const Entries got = entries();
        // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
        // was parsed.
        ASSERT_FALSE(got.empty()) << c.name;
        // Only the last entry is compared, since the Big5 file has another before it. A stray byte
        // taken for a character would make its text longer.
        EXPECT_EQ(got.back(), std::make_pair(1, std::u16string(u"人"))) << c.name;
    }
}

TEST_F(Lyrics, NothingBuilt)
{
    // No list, with a return value of 0, is the result for a missing file and for an empty one.
    // The lookups must then answer null.
    EXPECT_EQ(lrcParse("/mnt/sd/music/none.lrc"), 0);
    EXPECT_EQ(get_lrc_list(), nullptr);
    EXPECT_EQ(parse(""), 0);
    EXPECT_EQ(get_lrc_list(), nullptr);
    EXPECT_EQ(get_lyric_by_time(10), nullptr);
    EXPECT_EQ(get_lyric_by_next_time(), nullptr);

    // A file without a valid tag, or only a mark, gives an empty list.
    EXPECT_EQ(parse("[ti:x]\nno tags\n"), CHAR_SET_GB18030);
    // An empty list is not the same as no list: the parse returned a character set, and callers
    // get a list whose count is 0. The assertion guards the access below.
    ASSERT_NE(get_lrc_list(), nullptr);
    EXPECT_EQ(get_lrc_list()->count, 0);
    EXPECT_EQ(get_lyric_by_time(10), nullptr);
    EXPECT_EQ(parse(kUtf8Mark), CHAR_SET_UTF8);
    ASSERT_NE(get_lrc_list(), nullptr);
    EXPECT_EQ(get_lrc_list()->count, 0);

    // Special files give no list.
    const std::string line = "[00:01]a\n";
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        SpecialFile planted(board, kLyrics, kind, line);
        // The line in the file is valid, so reading it would give an entry. The parse before this
        // loop left a list, so a null one in the first round also shows that a failed parse drops
        // the old list.
        EXPECT_EQ(lrcParse(kLyrics), 0);
        EXPECT_EQ(get_lrc_list(), nullptr);
    }
}

// A file longer than is ever read keeps its first part, up to the last line
// that ends inside it.
TEST_F(Lyrics, ALongerFileKeepsItsFirstWholeLines)
{
    const std::string first = "[00:01]a\n";
    const std::string cut = "[00:02]cut off by the bound\n";
    // The padding makes the second lyric start 10 bytes before the bound, so only "[00:02]cut"
    // lies inside it. That line has a valid tag but no line end within the bound, so it must be
    // dropped whole.
    std::string file = first + std::string(OUTSIDE_FILE_LIMIT - first.size() - 10, '\n') + cut + "[00:03]b\n";
    ASSERT_GT(file.size(), OUTSIDE_FILE_LIMIT);
    EXPECT_EQ(parse(file), CHAR_SET_GB18030);
    EXPECT_EQ(entries(), (Entries{{1, u"a"}}));

    // The same in UTF-16: whole units of the line end.
    std::u16string wide = u"[00:01]\u4e00\n" + std::u16string(OUTSIDE_FILE_LIMIT / 2, u'\n') + u"[00:02]x\n";
    std::string bytes = "\xFF\xFE";
    // The low byte goes first, as the mark FF FE says: U+4E00 becomes 00 4E. The line ends alone
    // take up about the whole bound, so the line at 2 seconds lies beyond it.
    for (char16_t c : wide) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    EXPECT_EQ(parse(bytes), CHAR_SET_UNICODE);
    EXPECT_EQ(entries(), (Entries{{1, u"\u4e00"}}));
}

// The list keeps its first 2048 timed lines.
TEST_F(Lyrics, FullListDropsLaterLines)
{
    std::string lines;
    for (int t = 0; t < LRC_LIST_MAX + 52; t += 4) {
        char line[64];
        std::snprintf(line, sizeof line, "[%03d:%02d][%03d:%02d][%03d:%02d][%03d:%02d]x\n", t / 60, t % 60,
                      (t + 1) / 60, (t + 1) % 60, (t + 2) / 60, (t + 2) % 60, (t + 3) / 60, (t + 3) % 60);
        lines += line;
    }
    parse(lines);
    // The times rise through the file, so entry i having time i shows that the first ones were
    // kept and none was lost in between.
    const Entries got = entries();
    ASSERT_EQ(got.size(), static_cast<size_t>(LRC_LIST_MAX));
    for (int i = 0; i < LRC_LIST_MAX; ++i)
        ASSERT_EQ(got[i].first, i);
}

// Whatever the times, the list comes out in the exchange sort's order:
// position i takes, in turn, every later entry of a strictly smaller time.
TEST_F(Lyrics, OrderOfEqualTimesIsTheExchangeSorts)
{
    struct Case {
        const char *name;
        int count, times;  // entries, and the number of distinct times they draw from
        bool falling;      // times laid out falling rather than at random
    } cases[] = {
        {"many ties at random", 400, 7, false},
        {"few ties at random", 400, 300, false},
        {"no ties at random", 300, 5000, false},
        {"falling with ties", 300, 40, true},
        {"all one time", 50, 1, false},
    };
    // The seed is fixed and the numbers are reduced with a plain remainder, so each run tests the
    // same lists.
    std::mt19937 random(11);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Entries in_file;
        std::set<int> used;
        for (int i = 0; i < c.count; ++i) {
            // The falling times run from 300 * 40 / 300 = 40 for the first entry down to 1 * 40 /
            // 300 = 0 for the last, with several entries in a row sharing each time.
            int t = c.falling ? (c.count - i) * c.times / c.count : int(random() % unsigned(c.times));
            // A time already used is drawn again until a new one turns up. This ends because there
            // are at least as many times as entries.
            if (c.times >= c.count)  // distinct times
                while (!used.insert(t).second)
                    t = int(random() % unsigned(c.times));
            // The text is the entry's number in the file, which makes the order of equal times
            // visible.
            std::u16string text;
            for (char ch : std::to_string(i))
                text += char16_t(ch);
            in_file.push_back({t % 6000, text});
        }
        std::string lines;
        for (const auto &e : in_file) {
            char tag[16];
            // The seconds are split again for the tag, so 75 is written as "[001:15]".
            std::snprintf(tag, sizeof tag, "[%03d:%02d]", e.first / 60, e.first % 60);
            lines += tag + std::string(e.second.begin(), e.second.end()) + "\n";
        }
        // The reference order is made by the exchanges themselves. A stable sort would not do,
        // because an exchange can carry an entry past others of the same time. The bound i + 1 <
        // size() also avoids a wrap-around if the list is empty.
        Entries expected = in_file;
        for (size_t i = 0; i + 1 < expected.size(); ++i)
            for (size_t k = i + 1; k < expected.size(); ++k)
                if (expected[k].first < expected[i].first)
                    std::swap(expected[i], expected[k]);
        parse(lines);
        EXPECT_EQ(entries(), expected);
    }
}

struct LookupStep {
    int t;
    const char16_t *current;  // null: none
    const char16_t *next;
};

// Runs the steps in order against the list parsed last. The name of the list goes only into the
// messages.
void expect_lookups(const std::vector<LookupStep> &steps, const char *list)
{
    for (const LookupStep &s : steps) {
        // The lookup by time must come first, because get_lyric_by_next_time takes no time and
        // answers for the lookup before it.
        const uint16_t *current = get_lyric_by_time(s.t);
        const uint16_t *next = get_lyric_by_next_time();
        if (s.current)
            EXPECT_EQ(current ? text_of(current) : u"(none)", s.current) << list << " at " << s.t;
        else
            EXPECT_EQ(current, nullptr) << list << " at " << s.t;
        if (s.next)
            EXPECT_EQ(next ? text_of(next) : u"(none)", s.next) << list << " at " << s.t;
        else
            EXPECT_EQ(next, nullptr) << list << " at " << s.t;
    }
}

TEST_F(Lyrics, LooksUpBySecond)
{
    // Steps in this order: each one also shows that the one before it left
    // no trace.
    parse("[00:20]twenty\n[00:10]ten\n");
    // The current line is the last one whose time is not above the second asked for, and the next
    // line is the entry after it. At the last entry the next line is that entry again, and before
    // the first both are null.
    expect_lookups({{10, u"ten", u"twenty"},
                    {9, nullptr, nullptr},
                    {19, u"ten", u"twenty"},
                    {20, u"twenty", u"twenty"},
                    {500, u"twenty", u"twenty"},
                    {-1, nullptr, nullptr}},
                   "10 and 20");

    // Among equal times the last in the list is current, so B is found here. In the list below,
    // the sort's exchanges leave C, B, A: at 10 the current line is A, and at 5 the line after C
    // is B.
    parse("[00:10]A\n[00:10]B\n");
    expect_lookups({{10, u"B", u"B"}, {9, nullptr, nullptr}}, "A, B");
    parse("[00:10]A\n[00:10]B\n[00:05]C\n");
    expect_lookups({{10, u"A", u"A"}, {5, u"C", u"B"}}, "A, B, C");
    parse("[00:07]one\n");
    expect_lookups({{6, nullptr, nullptr}, {7, u"one", u"one"}}, "one line");
}

// Freeing the list also forgets the next line, which lay in it.
TEST_F(Lyrics, FreeForgetsEverything)
{
    parse("[00:10]ten\n[00:20]twenty\n");
    // This lookup makes "twenty" the next line, so there is something to forget.
    ASSERT_NE(get_lyric_by_time(10), nullptr);
    lrc_list_free();
    EXPECT_EQ(get_lrc_list(), nullptr);
    EXPECT_EQ(get_lyric_by_next_time(), nullptr);
    EXPECT_EQ(get_lyric_by_time(10), nullptr);
}

TEST(LyricsPath, ReplacesTheExtension)
{
    // The dot that counts is the last one in the file name itself. In "/mnt/sd/a.b/song" the only
    // dot belongs to a folder, so ".lrc" is appended, while in "song.tar.ogg" only ".ogg" is
    // replaced.
    const struct {
        const char *track;
        const char *lrc;
    } cases[] = {
        {"/mnt/sd/a.b/song.MP3", "/mnt/sd/a.b/song.lrc"},
        {"/mnt/sd/music/song.flac", "/mnt/sd/music/song.lrc"},
        {"/mnt/sd/music/song.", "/mnt/sd/music/song.lrc"},
        {"song.tar.ogg", "song.tar.lrc"},
        // A name without an extension gets one, wherever the folders' dots are.
        {"/mnt/sd/a.b/song", "/mnt/sd/a.b/song.lrc"},
        {"song", "song.lrc"},
    };
    for (const auto &c : cases) {
        // The old content shows that the path is written from the start of the buffer and not
        // appended.
        char lrc[1024] = "stale";
        EXPECT_EQ(get_lrc_file(lrc, c.track), static_cast<int>(std::strlen(c.lrc))) << c.track;
        EXPECT_STREQ(lrc, c.lrc) << c.track;
    }
}

TEST(LyricsPath, BoundedByTheBuffer)
{
    const char track[] = "/mnt/sd/b.mp3";  // "/mnt/sd/b.lrc": 13 characters
    char lrc[32];
    // The size includes the terminating zero, so 14 is the smallest that holds 13 characters.
    EXPECT_EQ(get_lrc_file(lrc, track, 14), 13);
    EXPECT_STREQ(lrc, "/mnt/sd/b.lrc");
    // The filling makes any write behind the given size visible.
    std::memset(lrc, 'x', sizeof lrc);
    // With one byte too few the result is an empty string and 0, not a shortened path that could
    // name another file.
    EXPECT_EQ(get_lrc_file(lrc, track, 13), 0);
    EXPECT_STREQ(lrc, "");
    // The bytes from 13 on lie outside the size that was passed and must still hold the filling.
    EXPECT_EQ(std::string(lrc + 13, lrc + sizeof lrc), std::string(sizeof lrc - 13, 'x'));
}

}  // namespace
