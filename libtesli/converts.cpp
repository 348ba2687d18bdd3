// Text encodings: code tables loaded on demand, single-character lookups,
// single-byte code pages and the string converters built on them.
//
// The decoding tables get an index at load time: the answer of the table's
// binary search for every key (for the single-byte tables, searched from the
// start, the first record of each byte), so that the converters cost one
// array read per character and still answer exactly as the search does.
#include "tesli/converts.h"

#include "code_search.h"
#include "regular_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#ifdef TESLI_PLAYER_FORM
#include "program.h"
#else
#include "guard.h"
#include "tesli/areacode.h"
#endif

using tesli::Pair;
using tesli::search_pairs;

namespace {

enum class Index {
    none,       // searched as it stands
    two_byte,   // (code, Unicode) pairs: an answer for each of the 65536 codes
    four_byte,  // GB18030 four-byte records: an answer for each linear code
    one_byte,   // (byte, Unicode) pairs in any order: the first record of each byte
};

// A code table: the image of its file while loaded, and its index.
struct CodeTable {
    const char *file;
    size_t records;
    size_t record_size;
    Index index_kind;
    void *data;
    void *index;
};

struct DwordRecord {
    uint32_t code;
    uint16_t unicode;
    uint16_t unused;
};
static_assert(sizeof(DwordRecord) == 8, "the four-byte table's record is 8 bytes");

#ifdef TESLI_PLAYER_FORM
constexpr size_t kUnicodeGb18030Records = 21791;  // the GBK subset
#else
constexpr size_t kUnicodeGb18030Records = 23940;
#endif

CodeTable big5_unicode_tbl{"big5_unicode_tbl.bin", 13503, 4, Index::two_byte, nullptr, nullptr};
CodeTable unicode_big5_tbl{"unicode_big5_tbl.bin", 13503, 4, Index::none, nullptr, nullptr};
CodeTable gb18030_unicode_tbl{"gb18030_unicode_tbl.bin", 23940, 4, Index::two_byte, nullptr,
                              nullptr};
CodeTable unicode_gb18030_tbl{"unicode_gb18030_tbl.bin", kUnicodeGb18030Records, 4, Index::none,
                              nullptr, nullptr};

// dir + file in `path`, built without allocating: convert_init is called from
// C, where an exception of a failed allocation would end the host program.
template <size_t N> bool table_path(char (&path)[N], const char *dir, const char *file)
{
    const int n = std::snprintf(path, N, "%s%s", dir, file);
    return n > 0 && size_t(n) < N;
}

// Each table's bit of convert_init and the number of its read-failure message.
struct LoadStep {
    CodeTable *table;
    uint32_t bit;
    int number;
};

#ifdef TESLI_PLAYER_FORM

const LoadStep kLoadOrder[] = {
    {&big5_unicode_tbl, 0x001, 31},
    {&unicode_big5_tbl, 0x002, 45},
    {&gb18030_unicode_tbl, 0x004, 59},
    {&unicode_gb18030_tbl, 0x008, 73},
};

// The player's own folder, unless the program has chosen another; every
// program_select goes back to it.
constexpr const char *kPlayerTables = "/usr/local/apps/tunova/table/";
const char *table_dir = kPlayerTables;
const ProgramReset reset_table_dir{[] { table_dir = kPlayerTables; }};

FILE *open_table(const char *file)
{
    char path[256];
    if (!table_path(path, table_dir, file))
        return nullptr;
    return fopen_regular_file(path);
}

#else

CodeTable gb18030_unicode_tbldword{"gb18030_unicode_tbldword.bin", 39418, 8, Index::four_byte,
                                   nullptr, nullptr};
CodeTable cp949_unicode_tbl{"cp949_unicode_tbl.bin", 17048, 4, Index::two_byte, nullptr, nullptr};
CodeTable cp932_unicode_tbl{"cp932_unicode_tbl.bin", 7787, 4, Index::two_byte, nullptr, nullptr};
CodeTable iso_8859_2_unicode_tbl{"iso_8859_2_unicode_tbl.bin", 95, 4, Index::one_byte, nullptr,
                                 nullptr};
CodeTable iso_8859_5_unicode_tbl{"iso_8859_5_unicode_tbl.bin", 16, 4, Index::none, nullptr,
                                 nullptr};
CodeTable windows_1258_unicode_tbl{"windows_1258_unicode_tbl.bin", 36, 4, Index::one_byte,
                                   nullptr, nullptr};

// The KSC tables have no file: their lookups always answer as for an absent
// table. Records are (Unicode, KSC code).
constexpr size_t kKscRecords = 11264;
const Pair *const ksc_unicode_tbl = nullptr;
const Pair *const unicode_ksc_tbl = nullptr;

int nRefCounter = 0;

const LoadStep kLoadOrder[] = {
    {&big5_unicode_tbl, 0x001, 82},
    {&gb18030_unicode_tbl, 0x004, 109},
    {&gb18030_unicode_tbldword, 0x010, 136},
    {&cp949_unicode_tbl, 0x080, 163},
    {&cp932_unicode_tbl, 0x100, 190},
    {&unicode_big5_tbl, 0x002, 217},
    {&unicode_gb18030_tbl, 0x008, 244},
    {&iso_8859_2_unicode_tbl, 0x200, 271},
    {&iso_8859_5_unicode_tbl, 0x400, 298},
    {&windows_1258_unicode_tbl, 0x800, 325},
};

// Only a regular file is read: a FIFO or a device planted there would hold
// the read forever. Without memory for the path the table is skipped.
FILE *open_table(const char *file)
{
    char path[64];
    if (!table_path(path, "../share/", file))
        return nullptr;
    return tesli::guarded<FILE *>(nullptr, [&] { return fopen_regular_file(path); });
}

#endif

const Pair *pairs(const CodeTable &t) { return static_cast<const Pair *>(t.data); }

// ---- The four-byte GB18030 codes ----

// Four-byte codes run b1 b2 b3 b4 with b1, b3 in 0x81-0xFE and b2, b4 in
// 0x30-0x39; the index covers 81308130-8431A439, the codes of the Basic
// Multilingual Plane, by their place in that run.
constexpr size_t kFourByteSpan = 39420;

uint32_t four_byte_code(size_t linear)
{
    const uint32_t b4 = linear % 10, b3 = linear / 10 % 126, b2 = linear / 1260 % 10,
                   b1 = linear / 12600;
    return (0x81 + b1) << 24 | (0x30 + b2) << 16 | (0x81 + b3) << 8 | (0x30 + b4);
}

uint16_t search_four_byte_code(const CodeTable &t, uint32_t code)
{
    uint16_t unicode = 0;
    tesli::binary_search(
        static_cast<const DwordRecord *>(t.data), t.records, code,
        [](const DwordRecord &r) { return r.code; }, [](const DwordRecord &r) { return r.unicode; },
        &unicode);
    return unicode;
}

// ---- Loading ----

// The one-byte index holds, for each byte, its first record's Unicode or
// kNoRecord.
constexpr uint32_t kNoRecord = 0x10000;

void build_byte_index(CodeTable &t)
{
    uint32_t *index = static_cast<uint32_t *>(std::malloc(256 * sizeof *index));
    if (!index)
        return;
    for (size_t b = 0; b < 256; ++b)
        index[b] = kNoRecord;
    // From the last record to the first, so that the first one of a byte stays.
    for (size_t i = t.records; i-- > 0;)
        if (pairs(t)[i][0] < 256)
            index[pairs(t)[i][0]] = pairs(t)[i][1];
    t.index = index;
}

void build_index(CodeTable &t)
{
    if (t.index_kind == Index::one_byte) {
        build_byte_index(t);
        return;
    }
    const size_t keys = t.index_kind == Index::two_byte ? 0x10000 : kFourByteSpan;
    // Without memory for the index the table is searched as it stands.
    uint16_t *index = static_cast<uint16_t *>(std::malloc(keys * sizeof *index));
    if (!index)
        return;
    for (size_t key = 0; key < keys; ++key)
        index[key] = t.index_kind == Index::two_byte
                         ? search_pairs(pairs(t), t.records, 0, static_cast<uint16_t>(key), 0)
                         : search_four_byte_code(t, four_byte_code(key));
    t.index = index;
}

const uint16_t *word_index(const CodeTable &t) { return static_cast<const uint16_t *>(t.index); }

// Counts the changes of the loaded tables, so that what is derived from them
// (the single-byte answers) knows when to be made again.
unsigned tables_generation = 1;

void free_table(CodeTable &t)
{
    if (t.data)
        ++tables_generation;
    std::free(t.data);
    std::free(t.index);
    t.data = nullptr;
    t.index = nullptr;
}

// Reads the table's file in one piece. A file that cannot be opened, or no
// memory, leaves the table absent; a file read only in part too, and gives
// false.
bool load_table(CodeTable &t)
{
    const size_t bytes = t.records * t.record_size;
    void *block = std::malloc(bytes);
    if (!block)
        return true;
    FILE *file = open_table(t.file);
    if (!file) {
        std::free(block);
        return true;
    }
    const bool whole = std::fread(block, bytes, 1, file) == 1;
    std::fclose(file);
    if (!whole) {
        std::free(block);
        return false;
    }
    t.data = block;
    ++tables_generation;
    if (t.index_kind != Index::none)
        build_index(t);
    return true;
}

// Loads the tables whose bits are set and frees the others, in load order.
int load_tables(uint32_t bits)
{
    for (const LoadStep &step : kLoadOrder) {
        CodeTable &t = *step.table;
        if (!(bits & step.bit)) {
            free_table(t);
        } else if (!t.data && !load_table(t)) {
            std::printf("%s,%d: error\n", "convert_init", step.number);
            return 0;
        }
    }
    return 1;
}

// ---- Lookups ----

uint16_t decode(const CodeTable &t, uint16_t code)
{
    return t.index ? word_index(t)[code] : search_pairs(pairs(t), t.records, 0, code, 0);
}

// Reverse lookups: the code of the record whose Unicode field is `unicode`.
uint16_t encode(const CodeTable &t, uint16_t unicode)
{
    return search_pairs(pairs(t), t.records, 1, unicode, 0);
}

uint16_t big5(uint16_t code)
{
    if (!big5_unicode_tbl.data)
        return 0;
    if (code < 0x80)
        return code;
    if (code < 0xA140 || code > 0xF9FE)
        return 0x0020;
    return decode(big5_unicode_tbl, code);
}

uint16_t gb18030(uint16_t code)
{
    if (!gb18030_unicode_tbl.data) {
        std::puts("NULL == gb18030_unicode_tbl");
        return 0;
    }
    if (code < 0x80)
        return code;
    if (code == 0x80)
        return 0x20AC;
    if (code < 0x8140 || code > 0xFE4F)
        return 0x0020;
    return decode(gb18030_unicode_tbl, code);
}

#ifndef TESLI_PLAYER_FORM

// The place of `code` in the run, or kFourByteSpan when it lies outside.
size_t four_byte_linear(uint32_t code)
{
    const uint32_t b1 = code >> 24, b2 = code >> 16 & 0xFF, b3 = code >> 8 & 0xFF, b4 = code & 0xFF;
    if (b1 < 0x81 || b2 < 0x30 || b2 > 0x39 || b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39)
        return kFourByteSpan;
    const size_t linear = (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
    return linear < kFourByteSpan ? linear : kFourByteSpan;
}

uint16_t gb18030_four_byte(uint32_t code)
{
    const CodeTable &t = gb18030_unicode_tbldword;
    if (!t.data)
        return 0;
    if (code < 0x80)
        return static_cast<uint16_t>(code);
    const size_t linear = four_byte_linear(code);
    return t.index && linear < kFourByteSpan ? word_index(t)[linear] : search_four_byte_code(t, code);
}

uint16_t cp949(uint16_t code)
{
    if (!cp949_unicode_tbl.data) {
        std::puts("NULL == cp949_to_unicode_tbl");
        return 0;
    }
    if (code < 0x80)
        return code;
    if (code < 0x8141 || code > 0xFDFE)
        return 0;
    return decode(cp949_unicode_tbl, code);
}

uint16_t cp932(uint16_t code)
{
    if (!cp932_unicode_tbl.data) {
        std::puts("NULL == cp932_unicode_tbl");
        return 0;
    }
    if (code < 0x80)
        return code;
    if (code <= 0xA0 || code > 0xFC4B)
        return 0;
    return decode(cp932_unicode_tbl, code);
}

uint16_t ksc(uint16_t code)
{
    return ksc_unicode_tbl ? search_pairs(ksc_unicode_tbl, kKscRecords, 1, code, 0) : 0;
}

// The first record of a single-byte table whose byte field is `byte`; an
// absent table has no records.
uint16_t first_match(const CodeTable &t, uint8_t byte, uint16_t missing)
{
    if (!t.data)
        return missing;
    if (t.index) {
        const uint32_t unicode = static_cast<const uint32_t *>(t.index)[byte];
        return unicode == kNoRecord ? missing : static_cast<uint16_t>(unicode);
    }
    for (size_t i = 0; i < t.records; ++i)
        if (pairs(t)[i][0] == byte)
            return pairs(t)[i][1];
    return missing;
}

uint16_t iso_8859_2(uint8_t b) { return b < 0xA1 ? b : first_match(iso_8859_2_unicode_tbl, b, 0); }

uint16_t iso_8859_5(uint8_t b)
{
    if (b < 0xA1)
        return b;
    if (b <= 0xEF)
        return b + 0x0360;
    return first_match(iso_8859_5_unicode_tbl, b, 0);
}

uint16_t iso_8859_6(uint8_t b)
{
    if (b < 0xA5 || b == 0xAD)
        return b;
    return b <= 0xF2 ? b + 0x0560 : 0;
}

uint16_t iso_8859_7(uint8_t b)
{
    switch (b) {
    case 0xA1:
    case 0xA2:
        return b + 0x1F77;
    case 0xA4:
        return 0x20AC;
    case 0xA5:
        return 0x20AF;
    case 0xAF:
        return 0x2015;
    case 0xA3:
    case 0xA6:
    case 0xA7:
    case 0xA8:
    case 0xA9:
    case 0xAB:
    case 0xAC:
    case 0xAD:
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB7:
    case 0xBB:
    case 0xBD:
        return b;
    default:
        return b < 0xA1 ? b : b + 0x02D0;
    }
}

uint16_t iso_8859_8(uint8_t b)
{
    switch (b) {
    case 0xAA:
        return 0x00D7;
    case 0xBA:
        return 0x00F7;
    case 0xDF:
        return 0x2017;
    case 0xFD:
        return 0x200E;
    case 0xFE:
        return 0x200F;
    default:
        return b >= 0xE0 && b <= 0xFA ? b + 0x04F0 : b;
    }
}

uint16_t iso_8859_9(uint8_t b)
{
    switch (b) {
    case 0xD0:
        return 0x011E;
    case 0xDD:
        return 0x0130;
    case 0xDE:
        return 0x015E;
    case 0xF0:
        return 0x011F;
    case 0xFD:
        return 0x0131;
    case 0xFE:
        return 0x015F;
    default:
        return b;
    }
}

uint16_t iso_8859_11(uint8_t b) { return b < 0xA1 ? b : b + 0x0D60; }

uint16_t iso_8859_15(uint8_t b)
{
    uint16_t unicode = b;
    switch (b) {
    case 0xA4:
        unicode = 0x20AC;
        break;
    case 0xA6:
        unicode = 0x0160;
        break;
    case 0xA8:
        unicode = 0x0161;
        break;
    case 0xB4:
        unicode = 0x017D;
        break;
    case 0xB8:
        unicode = 0x017E;
        break;
    case 0xBC:
    case 0xBD:
        unicode = b + 0x96;
        break;
    case 0xBE:
        unicode = 0x0178;
        break;
    }
    std::printf("*src = 0x%02x\n", b);
    std::printf("dest = 0x%04x\n", unicode);
    return unicode;
}

uint16_t windows_1258(uint8_t b) { return first_match(windows_1258_unicode_tbl, b, b); }

uint16_t koi8r(uint8_t b) { return b < 0xC0 ? b : koi8r_unicode_tbl[b - 0xC0][1]; }

uint16_t windows_1251(uint8_t b) { return b < 0x80 ? b : windows1251_unicode_tbl[b - 0x80]; }

#endif

// ---- The string loop ----

// Stores what `next` decodes at the source position (it advances the
// position) until it gives 0 or dest is full; returns the count. A missing
// source reads as an empty text; without dest nothing is stored.
template <class Next> int convert(const uint8_t *src, uint16_t *dest, int dest_len, Next next)
{
    if (!src || !dest) {
        if (dest && dest_len > 0)
            dest[0] = 0;
        return 0;
    }
    int i = 0;
    while (i < dest_len) {
        const uint16_t unicode = next(src);
        dest[i] = unicode;
        if (unicode == 0)
            break;
        ++i;
    }
    return i;
}

// A byte below 0x80 stands for itself; any other leads a pair. A lead whose
// trail would be the terminating zero ends the text there.
template <class Lookup> uint16_t next_pair(const uint8_t *&s, Lookup lookup)
{
    const uint8_t lead = s[0];
    if (lead < 0x80) {
        ++s;
        return lead;
    }
    const uint8_t trail = s[1];
    if (trail == 0)
        return 0;
    s += 2;
    return lookup(static_cast<uint16_t>(lead << 8 | trail));
}

template <class Lookup> int convert_pairs(uint8_t *src, uint16_t *dest, int dest_len, Lookup lookup)
{
    return convert(src, dest, dest_len, [lookup](const uint8_t *&s) { return next_pair(s, lookup); });
}

template <class Lookup> int convert_bytes(uint8_t *src, uint16_t *dest, int dest_len, Lookup lookup)
{
    return convert(src, dest, dest_len, [lookup](const uint8_t *&s) { return lookup(*s++); });
}

#ifndef TESLI_PLAYER_FORM

// The single-byte converters read the answers for all 256 bytes from a table
// made from the byte's lookup on first use and again after the code tables
// changed: one array read per byte instead of the lookup's branches.
template <uint16_t (*lookup)(uint8_t)> const uint16_t *byte_answers()
{
    static uint16_t answers[256];
    static unsigned made_for = 0;
    if (made_for != tables_generation) {
        for (int b = 0; b < 256; ++b)
            answers[b] = lookup(static_cast<uint8_t>(b));
        made_for = tables_generation;
    }
    return answers;
}

template <uint16_t (*lookup)(uint8_t)> int convert_byte_answers(uint8_t *src, uint16_t *dest, int dest_len)
{
    const uint16_t *answers = byte_answers<lookup>();
    return convert_bytes(src, dest, dest_len, [answers](uint8_t b) { return answers[b]; });
}

#endif

int decode_utf8(const uint8_t *s, uint16_t *unicode)
{
    if (!s || !unicode)
        return 0;
    const auto continues = [](uint8_t b) { return (b & 0xC0) == 0x80; };
    const uint8_t lead = s[0];
    if (lead < 0x80) {
        *unicode = lead;
        return 1;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        if (!continues(s[1]))
            return 0;
        *unicode = static_cast<uint16_t>((lead & 0x1F) << 6 | (s[1] & 0x3F));
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continues(s[1]) || !continues(s[2]))
            return 0;
        *unicode = static_cast<uint16_t>(lead << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
        return 3;
    }
    return 0;
}

// An invalid sequence gives U+007F and takes one byte.
int convert_utf8(uint8_t *src, uint16_t *dest, int dest_len, int *invalid)
{
    int bad = 0;
    const int count = convert(src, dest, dest_len, [&bad](const uint8_t *&s) {
        uint16_t unicode = 0;
        const int len = decode_utf8(s, &unicode);
        if (len == 0) {
            ++bad;
            ++s;
            return uint16_t{0x7F};
        }
        s += len;
        return unicode;
    });
    if (bad > 0)
        std::puts("utf8 string err!");
    *invalid = bad;
    return count;
}

int encode_utf8(uint16_t unicode, uint8_t *out)
{
    if (unicode < 0x80) {
        out[0] = static_cast<uint8_t>(unicode);
        return 1;
    }
    if (unicode < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | unicode >> 6);
        out[1] = static_cast<uint8_t>(0x80 | (unicode & 0x3F));
        return 2;
    }
    out[0] = static_cast<uint8_t>(0xE0 | unicode >> 12);
    out[1] = static_cast<uint8_t>(0x80 | (unicode >> 6 & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (unicode & 0x3F));
    return 3;
}

// Encodes characters while fewer than `limit` bytes are written.
int encode_utf8_string(const uint16_t *src, uint8_t *out, int limit)
{
    if (!out)
        return 0;
    int n = 0;
    if (!src) {
        out[0] = 0;
        return 0;
    }
    for (; *src && n < limit; ++src)
        n += encode_utf8(*src, out + n);
    out[n] = 0;
    return n;
}

}  // namespace

// ---- Table loading ----

#ifdef TESLI_PLAYER_FORM

int convert_init(void)
{
    convert_uninit();
    return load_tables(0x00F);
}

int convert_init_decoding(void)
{
    convert_uninit();
    return load_tables(0x005);
}

void convert_set_table_dir(const char *dir) { table_dir = dir ? dir : kPlayerTables; }

#else

TESLI_EXPORT int convert_init(uint32_t param)
{
    // The table pointers start empty; only the count of calls is kept.
    ++nRefCounter;
    return load_tables(param);
}

TESLI_EXPORT int convert_init_local(void)
{
    int area = tavk_get_areacode();
    if (area == AREA_CODE_ENGLISH)
        area = tavk_get_sec_areacode();
    const char *name = nullptr;
    uint32_t bits = 0;
    switch (area) {
    case AREA_CODE_SC:
        name = "SC", bits = 0x01C;
        break;
    case AREA_CODE_TC:
        name = "TC", bits = 0x003;
        break;
    case AREA_CODE_KOREAN:
        name = "KOREAN", bits = 0x080;
        break;
    case AREA_CODE_JAPAN:
        name = "JAPAN", bits = 0x100;
        break;
    case AREA_CODE_RUSSIAN:
        name = "RUSSIAN", bits = 0x400;
        break;
    case AREA_CODE_POLAND:
        name = "POLAND", bits = 0x200;
        break;
    case AREA_CODE_CZECH:
        bits = 0x200;
        break;
    case AREA_CODE_VIETNAM:
        bits = 0x800;
        break;
    default:
        std::printf("converts init NULL");
        return 1;
    }
    if (name)
        std::printf("converts init %s\n", name);
    return convert_init(bits);
}

#endif

TESLI_EXPORT void convert_uninit(void)
{
    for (const LoadStep &step : kLoadOrder)
        free_table(*step.table);
}

// ---- Single characters ----

TESLI_EXPORT uint16_t Big5ToUnicode(uint16_t code) { return big5(code); }

TESLI_EXPORT uint16_t UnicodeToBig5(uint16_t unicode)
{
    if (!unicode_big5_tbl.data) {
        std::puts("NULL == unicode_big5_tbl");
        return 0;
    }
    return unicode < 0x80 ? unicode : encode(unicode_big5_tbl, unicode);
}

TESLI_EXPORT uint16_t Gb18030ToUnicode(uint16_t code) { return gb18030(code); }

TESLI_EXPORT uint16_t UnicodeToGb18030(uint16_t unicode)
{
    if (!unicode_gb18030_tbl.data)
        return 0;
    if (unicode < 0x80)
        return unicode;
    if (unicode == 0x20AC)
        return 0x80;
    return encode(unicode_gb18030_tbl, unicode);
}

#ifndef TESLI_PLAYER_FORM

TESLI_EXPORT uint16_t Gb18030ToUnicodeDword(uint32_t code) { return gb18030_four_byte(code); }

TESLI_EXPORT uint32_t UnicodeToGb18030Dword(uint16_t unicode)
{
    const CodeTable &t = gb18030_unicode_tbldword;
    if (!t.data)
        return 0;
    if (unicode < 0x80)
        return unicode;
    if (unicode == 0x20AC)
        return 0x80;
    uint32_t code = 0;
    tesli::binary_search(
        static_cast<const DwordRecord *>(t.data), t.records, unicode,
        [](const DwordRecord &r) { return r.unicode; }, [](const DwordRecord &r) { return r.code; },
        &code);
    return code;
}

TESLI_EXPORT uint16_t Cp949ToUnicode(uint16_t code) { return cp949(code); }

TESLI_EXPORT uint16_t Cp932ToUnicode(uint16_t code) { return cp932(code); }

TESLI_EXPORT uint16_t KscToUnicode(uint16_t code) { return ksc(code); }

TESLI_EXPORT uint16_t UnicodeToKsc(uint16_t unicode)
{
    return unicode_ksc_tbl ? search_pairs(unicode_ksc_tbl, kKscRecords, 0, unicode, 0) : 0;
}

// ---- Single bytes ----

TESLI_EXPORT uint16_t Iso_8859_1_to_unicode(uint8_t *src) { return src ? *src : 0; }
TESLI_EXPORT uint16_t Iso_8859_2_to_unicode(uint8_t *src) { return src ? iso_8859_2(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_5_to_unicode(uint8_t *src) { return src ? iso_8859_5(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_6_to_unicode(uint8_t *src) { return src ? iso_8859_6(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_7_to_unicode(uint8_t *src) { return src ? iso_8859_7(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_8_to_unicode(uint8_t *src) { return src ? iso_8859_8(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_9_to_unicode(uint8_t *src) { return src ? iso_8859_9(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_11_to_unicode(uint8_t *src) { return src ? iso_8859_11(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_15_to_unicode(uint8_t *src) { return src ? iso_8859_15(*src) : 0; }
TESLI_EXPORT uint16_t Windows_1258_to_unicode(uint8_t *src) { return src ? windows_1258(*src) : 0; }

#endif

// ---- Strings ----

TESLI_EXPORT int str_Big5ToUnicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_pairs(src, dest, dest_len, big5) + 1;
}

TESLI_EXPORT int big5_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
#ifdef TESLI_PLAYER_FORM
    return convert_pairs(src, dest, dest_len, big5);
#else
    return str_Big5ToUnicode(src, dest, dest_len);
#endif
}

TESLI_EXPORT int str_gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    std::puts("str_gb18030_to_unicode....!");
    return convert_pairs(src, dest, dest_len, gb18030) + 1;
}

// A lead byte followed by a digit starts a four-byte code; one cut short by
// the terminating zero ends the text there.
TESLI_EXPORT int gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert(src, dest, dest_len, [](const uint8_t *&s) -> uint16_t {
        if (s[0] < 0x80 || s[1] < 0x30 || s[1] > 0x39)
            return next_pair(s, gb18030);
        if (s[2] == 0 || s[3] == 0)
            return 0;
#ifdef TESLI_PLAYER_FORM
        s += 4;
        return 0x0020;
#else
        const uint32_t code = uint32_t{s[0]} << 24 | s[1] << 16 | s[2] << 8 | s[3];
        s += 4;
        return gb18030_four_byte(code);
#endif
    });
}

TESLI_EXPORT int utf8_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    int invalid = 0;
    return convert_utf8(src, dest, dest_len, &invalid);
}

TESLI_EXPORT int utf8_to_unicode2(uint8_t *src, uint16_t *dest, int dest_len, int *perr_count)
{
    int invalid = 0;
    const int count = convert_utf8(src, dest, dest_len, &invalid) + 1;
    if (perr_count)
        *perr_count = invalid;
    return count;
}

#ifndef TESLI_PLAYER_FORM

TESLI_EXPORT int ksc_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_pairs(src, dest, dest_len, ksc) + 1;
}

TESLI_EXPORT int str_Cp949_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_pairs(src, dest, dest_len, cp949) + 1;
}

TESLI_EXPORT int str_Cp932_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_pairs(src, dest, dest_len, cp932) + 1;
}

TESLI_EXPORT int str_koi8r_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<koi8r>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_windows_1251_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<windows_1251>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_1_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_bytes(src, dest, dest_len, [](uint8_t b) -> uint16_t { return b; }) + 1;
}

TESLI_EXPORT int str_iso_8859_2_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<iso_8859_2>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_5_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<iso_8859_5>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_6_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<iso_8859_6>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_7_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<iso_8859_7>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_8_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<iso_8859_8>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_9_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<iso_8859_9>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_11_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<iso_8859_11>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int str_iso_8859_15_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_bytes(src, dest, dest_len, iso_8859_15) + 1;
}

TESLI_EXPORT int str_Windows_1258_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_byte_answers<windows_1258>(src, dest, dest_len) + 1;
}

TESLI_EXPORT int local_to_unicode(unsigned char *local, uint16_t *uni, int uni_len)
{
    int area = tavk_get_areacode();
    std::printf("local to unicode: %d\n", area);
    if (area == AREA_CODE_ENGLISH) {
        area = tavk_get_sec_areacode();
        std::printf("local is English, use second %d\n", area);
    }
    switch (area) {
    case AREA_CODE_ENGLISH:
    case AREA_CODE_SPAIN:
    case AREA_CODE_GERMANY:
    case AREA_CODE_ITALY:
    case AREA_CODE_PORTUGAL:
    case AREA_CODE_NETHERLANDS:
    case AREA_CODE_SWEDEN:
    case AREA_CODE_DENMARK:
    case AREA_CODE_NORWAY:
        return str_iso_8859_1_to_unicode(local, uni, uni_len);
    case AREA_CODE_SC:
        std::puts("local to unicode: gb18030");
        return gb18030_to_unicode(local, uni, uni_len);
    case AREA_CODE_JAPAN:
        std::puts("local to unicode: cp932");
        return str_Cp932_to_unicode(local, uni, uni_len);
    case AREA_CODE_RUSSIAN:
        std::puts("local to unicode: windows1251");
        return str_windows_1251_to_unicode(local, uni, uni_len);
    case AREA_CODE_FR:
    case AREA_CODE_FINLAND:
        return str_iso_8859_15_to_unicode(local, uni, uni_len);
    case AREA_CODE_KOREAN:
        std::puts("local to unicode: cp949");
        return str_Cp949_to_unicode(local, uni, uni_len);
    case AREA_CODE_TC:
        std::puts("local to unicode: big5");
        return str_Big5ToUnicode(local, uni, uni_len);
    case AREA_CODE_POLAND:
    case AREA_CODE_CZECH:
        return str_iso_8859_2_to_unicode(local, uni, uni_len);
    case AREA_CODE_GREECE:
        return str_iso_8859_7_to_unicode(local, uni, uni_len);
    case AREA_CODE_VIETNAM:
        return str_Windows_1258_to_unicode(local, uni, uni_len);
    case AREA_CODE_THAI:
        return str_iso_8859_11_to_unicode(local, uni, uni_len);
    case AREA_CODE_TURKEY:
        return str_iso_8859_9_to_unicode(local, uni, uni_len);
    case AREA_CODE_HEBREW:
        return str_iso_8859_8_to_unicode(local, uni, uni_len);
    case AREA_CODE_ARABIC:
        return str_iso_8859_6_to_unicode(local, uni, uni_len);
    default:
        return utf8_to_unicode(local, uni, uni_len);
    }
}

#endif

// ---- UTF-8 ----

TESLI_EXPORT int UnicodeToUtf8(uint16_t *src, uint8_t *putf8)
{
    return encode_utf8_string(src, putf8, INT_MAX);
}

TESLI_EXPORT int Utf8ToUnicode(uint8_t *src, uint16_t *punicode) { return decode_utf8(src, punicode); }

#ifdef TESLI_PLAYER_FORM

int unicode_to_utf8(uint16_t *src, char *buf, int len)
{
    return encode_utf8_string(src, reinterpret_cast<uint8_t *>(buf), len);
}

#endif
