// The generated code tables: the files the converters load and the arrays
// compiled into libtesli. Expected values were taken from glibc iconv.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

// The pair tables hold the code first and its Unicode value second. The linker doesn't compare
// array sizes, so the bounds written here must agree with the definitions in the library by hand.
extern "C" const uint16_t koi8r_unicode_tbl[64][2];
// One value per entry and no code: the position stands for the byte, counted from 0x80.
extern "C" const uint16_t windows1251_unicode_tbl[128];
extern "C" const uint16_t unicode_single_tbl[75][2];
extern "C" const uint16_t unicode_end_tbl[73][2];
extern "C" const uint16_t unicode_head_tbl[45][2];
extern "C" const uint16_t unicode_mid_tbl[45][2];

namespace {

// One record of any table, with `code` first in the encoder tables too; those differ only in their
// sorting. The order by code and then Unicode serves std::sort and std::set, where two records are
// the same only if both fields agree.
struct Record {
    uint32_t code;
    uint16_t unicode;
    bool operator==(const Record& o) const { return code == o.code && unicode == o.unicode; }
    bool operator<(const Record& o) const {
        return code != o.code ? code < o.code : unicode < o.unicode;
    }
};

const std::string kReader = std::string(TESLI_READER_DIR) + "/share/";
const std::string kPlayer = std::string(TESLI_PLAYER_TABLE_DIR) + "/";

// A file that can't be opened gives an empty string and no failure of its own; callers notice
// through the size or the missing records.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian: starting from the last byte, 40 81 becomes 0x81, then 0x81 << 8 | 0x40 = 0x8140.
// The cast to uint8_t matters where char is signed, since 0x81 would otherwise extend to a
// negative number. The caller keeps at + bytes within the string.
uint32_t le(const std::string& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(d[at + i]);
    return v;
}

// Records of (u16 code, u16 Unicode), or of the four-byte table's
// (u32 code, u16 Unicode, 2 zero bytes).
std::vector<Record> load(const std::string& path, bool dword = false) {
    const std::string d = slurp(path);
    const size_t size = dword ? 8 : 4;
    // A leftover part of a record is reported here and then skipped by the loop, which takes only
    // records that fit whole.
    EXPECT_EQ(d.size() % size, 0u) << path;
    std::vector<Record> out;
    for (size_t at = 0; at + size <= d.size(); at += size) {
        if (dword) {
            out.push_back({le(d, at, 4), static_cast<uint16_t>(le(d, at + 4, 2))});
            EXPECT_EQ(le(d, at + 6, 2), 0u) << path << " record " << at / size;
        } else {
            out.push_back({le(d, at, 2), static_cast<uint16_t>(le(d, at + 2, 2))});
        }
    }
    return out;
}

// Taking the array by reference lets N come from the declaration, so no length has to be passed.
template <size_t N>
std::vector<Record> pairs(const uint16_t (&tbl)[N][2]) {
    std::vector<Record> out;
    for (const auto& r : tbl) out.push_back({r[0], r[1]});
    return out;
}

// Works on its own copy. The sort is stable, so records that share a Unicode value stay in the
// order of the input.
std::vector<Record> sorted_by_unicode(std::vector<Record> v) {
    std::stable_sort(v.begin(), v.end(),
                     [](const Record& a, const Record& b) { return a.unicode < b.unicode; });
    return v;
}

// Looks for the first neighbours out of order. Equal codes count as a fault, so a table that
// passes has each code once; an empty one passes as well.
bool codes_ascend(const std::vector<Record>& v) {
    return std::adjacent_find(v.begin(), v.end(), [](const Record& a, const Record& b) {
               return a.code >= b.code;
           }) == v.end();
}

// Without `strictly`, equal neighbours are allowed, which the Big5 encoder needs because two of
// its codes can share one Unicode value. With it, each value occurs once.
bool unicodes_ascend(const std::vector<Record>& v, bool strictly) {
    return std::adjacent_find(v.begin(), v.end(), [&](const Record& a, const Record& b) {
               return strictly ? a.unicode >= b.unicode : a.unicode > b.unicode;
           }) == v.end();
}

// Unicode of `code`, or -1 when the table has no record for it.
int unicode_of(const std::vector<Record>& v, uint32_t code) {
    // A linear search, so it works for either sort order and takes the first record with the code.
    auto it = std::find_if(v.begin(), v.end(), [&](const Record& r) { return r.code == code; });
    return it == v.end() ? -1 : it->unicode;
}

// The converters' binary search on the Unicode field, the way they use the
// encoder tables; which of several equal keys it finds depends on the order.
int search_unicode(const std::vector<Record>& v, uint16_t key) {
    // Signed bounds: an empty table starts with high = -1 and skips the loop, and a key below the
    // first record ends with high at -1.
    int low = 0, high = static_cast<int>(v.size()) - 1;
    while (low <= high) {
        // Among records with equal keys, the one this midpoint hits first wins. Another way of
        // halving could return another code and break the check of the preferred Big5 codes.
        const int mid = (low + high) / 2;
        if (key < v[mid].unicode) high = mid - 1;
        else if (key > v[mid].unicode) low = mid + 1;
        else return static_cast<int>(v[mid].code);
    }
    return -1;
}

TEST(CodeTables, FilesHaveTheirSizeAndOrder) {
    struct Case { std::string path; size_t bytes; bool by_unicode; };
    const Case cases[] = {
        {kReader + "big5_unicode_tbl.bin", 54012, false},
        {kReader + "unicode_big5_tbl.bin", 54012, true},
        {kReader + "gb18030_unicode_tbl.bin", 95760, false},
        {kReader + "unicode_gb18030_tbl.bin", 95760, true},
        {kReader + "gb18030_unicode_tbldword.bin", 315344, false},
        {kReader + "cp949_unicode_tbl.bin", 68192, false},
        {kReader + "cp932_unicode_tbl.bin", 31148, false},
        {kReader + "iso_8859_2_unicode_tbl.bin", 380, false},
        {kReader + "iso_8859_5_unicode_tbl.bin", 64, false},
        {kReader + "windows_1258_unicode_tbl.bin", 144, false},
        {kPlayer + "unicode_gb18030_tbl.bin", 87164, true},
    };
    // The sizes fix the number of records: 54012 bytes are 13503 records of four bytes, and 315344
    // bytes are 39418 of eight. The file name decides which record size applies.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(slurp(c.path).size(), c.bytes);
        const auto records = load(c.path, c.path.find("tbldword") != std::string::npos);
        EXPECT_TRUE(c.by_unicode ? unicodes_ascend(records, false) : codes_ascend(records));
    }
    // The player shares these three tables with the reader byte for byte. Its
    // unicode_gb18030_tbl.bin isn't among them, being the smaller one of 87164 bytes.
    for (const char* same : {"big5_unicode_tbl.bin", "unicode_big5_tbl.bin",
                             "gb18030_unicode_tbl.bin"}) {
        EXPECT_EQ(slurp(kPlayer + same), slurp(kReader + same)) << same;
    }
}

TEST(CodeTables, RecordsMatchThePublishedMappings) {
    struct Case { const char* file; uint32_t code; int unicode; };  // -1: no record
    const Case cases[] = {
        {"big5_unicode_tbl.bin", 0xA140, 0x3000},
        {"big5_unicode_tbl.bin", 0xA440, 0x4E00},
        {"big5_unicode_tbl.bin", 0xA3E1, 0x20AC},
        {"big5_unicode_tbl.bin", 0xF9FE, 0x2593},
        {"big5_unicode_tbl.bin", 0xC6A1, -1},  // user-defined area
        {"big5_unicode_tbl.bin", 0xC7FC, -1},
        {"gb18030_unicode_tbl.bin", 0x8140, 0x4E02},
        {"gb18030_unicode_tbl.bin", 0xA1A4, 0x00B7},
        {"gb18030_unicode_tbl.bin", 0xA2E3, 0x20AC},
        {"gb18030_unicode_tbl.bin", 0xA6D9, 0xE78D},  // private use in the 2000 edition
        {"gb18030_unicode_tbl.bin", 0xFE4F, 0xFA29},
        {"gb18030_unicode_tbl.bin", 0xFEFE, 0xE4C5},
        {"gb18030_unicode_tbldword.bin", 0x81308130, 0x0080},
        {"gb18030_unicode_tbldword.bin", 0x8431A437, 0xFFFD},
        {"gb18030_unicode_tbldword.bin", 0x8431A438, -1},  // U+FFFE
        {"cp949_unicode_tbl.bin", 0x8141, 0xAC02},
        {"cp949_unicode_tbl.bin", 0xB0A1, 0xAC00},
        {"cp949_unicode_tbl.bin", 0xFDFE, 0x8A70},
        {"cp932_unicode_tbl.bin", 0x00A1, 0xFF61},
        {"cp932_unicode_tbl.bin", 0x00DF, 0xFF9F},
        {"cp932_unicode_tbl.bin", 0x8140, 0x3000},
        {"cp932_unicode_tbl.bin", 0x8160, 0xFF5E},
        {"cp932_unicode_tbl.bin", 0xFC4B, 0x9ED1},
        {"cp932_unicode_tbl.bin", 0xF040, -1},  // user-defined area
        {"iso_8859_2_unicode_tbl.bin", 0xA1, 0x0104},
        {"iso_8859_2_unicode_tbl.bin", 0xFF, 0x02D9},
        {"iso_8859_5_unicode_tbl.bin", 0xF0, 0x2116},
        {"iso_8859_5_unicode_tbl.bin", 0xFF, 0x045F},
        {"windows_1258_unicode_tbl.bin", 0x82, 0x201A},
        {"windows_1258_unicode_tbl.bin", 0xDE, 0x0303},
        {"windows_1258_unicode_tbl.bin", 0xFE, 0x20AB},
        {"windows_1258_unicode_tbl.bin", 0x80, -1},  // the euro sign stays out
        {"windows_1258_unicode_tbl.bin", 0x81, -1},  // undefined: stands for itself
        {"windows_1258_unicode_tbl.bin", 0xC0, -1},  // the same as in Latin-1
    };
    // Each file is loaded at its first case and reused by the later ones; the checks after the
    // loop rely on the tables it leaves here.
    std::map<std::string, std::vector<Record>> tables;
    for (const Case& c : cases) {
        auto& t = tables[c.file];
        if (t.empty()) t = load(kReader + c.file, std::string(c.file).find("tbldword") != std::string::npos);
        EXPECT_EQ(unicode_of(t, c.code), c.unicode) << c.file << " " << std::hex << c.code;
    }
    // The small tables cover their byte ranges whole.
    EXPECT_EQ(tables["iso_8859_2_unicode_tbl.bin"].front().code, 0xA1u);
    // The first test asks for 64 bytes, so 16 records, in strictly ascending order. Starting at
    // 0xF0, with 0xFF present, they leave no gap. In the same way the 95 records of ISO 8859-2 run
    // from 0xA1 to 0xFF.
    EXPECT_EQ(tables["iso_8859_5_unicode_tbl.bin"].front().code, 0xF0u);
}

TEST(CodeTables, EncoderTablesHoldTheDecoderRecords) {
    const auto big5 = load(kReader + "big5_unicode_tbl.bin");
    const auto unicode_big5 = load(kReader + "unicode_big5_tbl.bin");
    // The two files hold the same records in different orders, so copies are sorted by code first;
    // the search below needs `unicode_big5` in its own order.
    auto a = big5, b = unicode_big5;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // Every Unicode value finds a code that decodes back to it; where two codes
    // share one value the search finds the code that iconv encodes it to.
    for (const Record& r : unicode_big5) {
        // The round trip compares Unicode values and not codes, since a shared value may come back
        // with its other code. A search that finds nothing returns -1, which matches no code
        // either, so the check fails then too.
        ASSERT_EQ(unicode_of(big5, search_unicode(unicode_big5, r.unicode)), r.unicode);
    }
    // For these values the order of equal records in the file matters: it has to put the wanted
    // code where the search lands first. Sorting the file again in another order can break this
    // while all the other checks still pass.
    const std::pair<uint16_t, int> preferred[] = {
        {0x2550, 0xA2A4}, {0x255E, 0xA2A5}, {0x2561, 0xA2A7}, {0x256A, 0xA2A6},
        {0x256D, 0xA27E}, {0x256E, 0xA2A1}, {0x256F, 0xA2A3}, {0x2570, 0xA2A2},
        {0x5341, 0xA451}, {0x5345, 0xA4CA}};
    for (auto [unicode, code] : preferred) {
        EXPECT_EQ(search_unicode(unicode_big5, unicode), code) << std::hex << unicode;
    }

    // GB18030's two-byte table is one-to-one; the player's encoder is a subset.
    const auto gb = load(kReader + "gb18030_unicode_tbl.bin");
    const auto unicode_gb = load(kReader + "unicode_gb18030_tbl.bin");
    // Compares the exact order and not just the content. With the strictly ascending check after
    // it, there is one code for each value.
    EXPECT_EQ(unicode_gb, sorted_by_unicode(gb));
    EXPECT_TRUE(unicodes_ascend(unicode_gb, true));
    const auto player_gb = load(kPlayer + "unicode_gb18030_tbl.bin");
    EXPECT_TRUE(unicodes_ascend(player_gb, true));
    // Membership needs code and value to match, so a player record with a known value but a
    // different code would fail.
    const std::set<Record> all(gb.begin(), gb.end());
    for (const Record& r : player_gb) {
        ASSERT_TRUE(all.count(r)) << std::hex << r.code;
    }
    EXPECT_EQ(search_unicode(player_gb, 0x4E02), 0x8140);
    // The reader's table has this value at 0xA6D9; the player's leaves it out.
    EXPECT_EQ(search_unicode(player_gb, 0xE78D), -1);  // beyond GBK
}

TEST(CodeTables, GB18030TablesCoverTheBmpOnce) {
    // Eight-byte records, hence the flag. This table ascends in both code and Unicode value, so
    // the same file can be searched by either field.
    const auto four = load(kReader + "gb18030_unicode_tbldword.bin", true);
    EXPECT_TRUE(codes_ascend(four));
    EXPECT_TRUE(unicodes_ascend(four, true));
    // Counts for each BMP value how many records of the two tables lead to it. Exactly one means
    // that the tables neither overlap nor leave a gap: 39418 four-byte and 23940 two-byte records
    // make 63358, which is 65536 less 128 values below 0x80, 2048 surrogates and the last two.
    std::vector<int> seen(0x10000, 0);
    for (const Record& r : four) ++seen[r.unicode];
    for (const Record& r : load(kReader + "gb18030_unicode_tbl.bin")) ++seen[r.unicode];
    // A 32-bit counter, because a 16-bit one would wrap to 0 before reaching 0x10000 and the loop
    // would not end.
    for (uint32_t u = 0; u < 0x10000; ++u) {
        const bool expected = u >= 0x80 && (u < 0xD800 || u > 0xDFFF) && u < 0xFFFE;
        ASSERT_EQ(seen[u], expected ? 1 : 0) << std::hex << "U+" << u;
    }
}

TEST(CodeTables, CompiledCodePages) {
    std::set<uint16_t> koi8r;
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(koi8r_unicode_tbl[i][0], 0xC0 + i);
        koi8r.insert(koi8r_unicode_tbl[i][1]);
    }
    // 64 different values between 0x0410 and 0x044F, a range of exactly 64, so each letter in it
    // occurs once whatever the order of the table.
    EXPECT_EQ(koi8r.size(), 64u);
    EXPECT_EQ(*koi8r.begin(), 0x0410);
    EXPECT_EQ(*koi8r.rbegin(), 0x044F);
    EXPECT_EQ(koi8r_unicode_tbl[0][1], 0x044E);
    EXPECT_EQ(koi8r_unicode_tbl[63][1], 0x042A);

    EXPECT_EQ(windows1251_unicode_tbl[0x80 - 0x80], 0x0402);
    EXPECT_EQ(windows1251_unicode_tbl[0x88 - 0x80], 0x20AC);
    // A byte without a character of its own stands for itself, so the table has no holes.
    EXPECT_EQ(windows1251_unicode_tbl[0x98 - 0x80], 0x0098);
    EXPECT_EQ(windows1251_unicode_tbl[0xC0 - 0x80], 0x0410);
    EXPECT_EQ(windows1251_unicode_tbl[0xFF - 0x80], 0x044F);
}

TEST(CodeTables, CompiledArabicForms) {
    // In these tables `code` is the Arabic letter and `unicode` the shape it takes in one
    // position; -1 means that the letter has no record for that position.
    struct Case { const char* name; std::vector<Record> table; uint16_t letter; int form; };
    const Case cases[] = {
        {"isolated", pairs(unicode_single_tbl), 0x0621, 0xFE80},
        {"isolated", pairs(unicode_single_tbl), 0x06D2, 0xFBAE},
        {"final", pairs(unicode_end_tbl), 0x0622, 0xFE82},
        {"final", pairs(unicode_end_tbl), 0x0621, -1},  // hamza does not join
        {"initial", pairs(unicode_head_tbl), 0x0644, 0xFEDF},
        {"initial", pairs(unicode_head_tbl), 0x0627, -1},  // alef joins on one side only
        {"initial", pairs(unicode_head_tbl), 0x06CC, 0xFBFE},
        {"medial", pairs(unicode_mid_tbl), 0x0644, 0xFEE0},
        {"medial", pairs(unicode_mid_tbl), 0x0626, 0xFE8C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One record per letter, in ascending order.
        EXPECT_TRUE(codes_ascend(c.table));
        EXPECT_EQ(unicode_of(c.table, c.letter), c.form) << std::hex << c.letter;
        for (const Record& r : c.table) {
            EXPECT_TRUE(r.code >= 0x0621 && r.code <= 0x06D2) << std::hex << r.code;
            // The shapes must lie in the two Unicode blocks of Arabic presentation forms, so a
            // plain letter put in as its own shape would be caught.
            EXPECT_TRUE((r.unicode >= 0xFB50 && r.unicode <= 0xFDFF) ||
                        (r.unicode >= 0xFE70 && r.unicode <= 0xFEFF)) << std::hex << r.unicode;
        }
    }
    // The initial and medial tables cover the same letters.
    auto letters = [](const std::vector<Record>& t) {
        std::vector<uint32_t> out;
        for (const Record& r : t) out.push_back(r.code);
        return out;
    };
    // The vectors are compared in order, so both tables list the same letters at the same
    // positions.
    EXPECT_EQ(letters(pairs(unicode_head_tbl)), letters(pairs(unicode_mid_tbl)));
}

}  // namespace
