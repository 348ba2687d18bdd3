// Text encodings, the library's full form: every code table from "../share/"
// as the caller's bits choose, the area's tables, the four-byte GB18030
// codes, CP949, CP932, KSC, the single-byte code pages and the converter of
// the area's local encoding.
#include "tesli/converts.h"

#include "converts_core_internal.h"
#include "guard.h"
#include "regular_file.h"
#include "tesli/areacode.h"

#include <cstdio>
#include <cstdlib>

namespace tesli::converts {

namespace {

// Turns text in the area's legacy encodings into 16-bit Unicode, and single characters back for
// GB18030 and KSC. convert_init or convert_init_local first loads the code tables chosen by bits;
// the lookups here then answer one character each from a table, a formula or a short list of
// exceptions. The string exports run such a lookup over the whole input, and local_to_unicode
// picks the export by area. Lookups work without their tables too, but then give 0 or the byte
// itself.
CodeTable unicode_gb18030_tbl{"unicode_gb18030_tbl.bin", 23940, 4, Index::none, nullptr, nullptr};
// Serves both directions: Gb18030ToUnicodeDword goes from code to Unicode through the index,
// UnicodeToGb18030Dword searches the same records by their Unicode field.
CodeTable gb18030_unicode_tbldword{"gb18030_unicode_tbldword.bin", 39418, 8, Index::four_byte,
                                   nullptr, nullptr};
CodeTable cp949_unicode_tbl{"cp949_unicode_tbl.bin", 17048, 4, Index::two_byte, nullptr, nullptr};
CodeTable cp932_unicode_tbl{"cp932_unicode_tbl.bin", 7787, 4, Index::two_byte, nullptr, nullptr};
// 95 records are as many as there are bytes from 0xA1 to 0xFF, the range that iso_8859_2 looks up.
CodeTable iso_8859_2_unicode_tbl{"iso_8859_2_unicode_tbl.bin", 95, 4, Index::one_byte, nullptr,
                                 nullptr};
// 16 records match the bytes 0xF0 to 0xFF, the only ones iso_8859_5 does not compute. With so few,
// first_match scans them and no index is made.
CodeTable iso_8859_5_unicode_tbl{"iso_8859_5_unicode_tbl.bin", 16, 4, Index::none, nullptr,
                                 nullptr};
CodeTable windows_1258_unicode_tbl{"windows_1258_unicode_tbl.bin", 36, 4, Index::one_byte,
                                   nullptr, nullptr};

// The KSC tables have no file: their lookups always answer as for an absent
// table. Records are (Unicode, KSC code).
constexpr size_t kKscRecords = 11264;
// ksc and UnicodeToKsc test these pointers before they search, so both give 0 for every code,
// those below 0x80 included.
const Pair *const ksc_unicode_tbl = nullptr;
const Pair *const unicode_ksc_tbl = nullptr;

int nRefCounter = 0;

// Only a regular file is read: a FIFO or a device planted there would hold
// the read forever. Without memory for the path the table is skipped.
FILE *open_table(const char *file)
{
    // The longest names in kLoadOrder have 28 characters; with the 9 of "../share/" and the final
    // zero that makes 38 bytes. The path is relative, so the tables are found from the process's
    // working directory.
    char path[64];
    if (!table_path(path, "../share/", file))
        return nullptr;
    // A null result is no error to load_table: the table stays absent and loading goes on.
    return tesli::guarded<FILE *>(nullptr, [&] { return fopen_regular_file(path); });
}

// Each row gives a table, the bit that asks for it and the number printed when its file is read
// only in part. Rows are worked from the top and the first failure ends the run, so the order
// decides which tables are already in place by then.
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

// The count is derived from the array, so a new row above is picked up for loading and freeing
// alike.
const TableSet kTables{kLoadOrder, sizeof kLoadOrder / sizeof kLoadOrder[0], open_table};

// The place of `code` in the run, or kFourByteSpan when it lies outside.
size_t four_byte_linear(uint32_t code)
{
    // The first byte of the sequence is the highest: 0x81318231 gives 0x81, 0x31, 0x82, 0x31.
    const uint32_t b1 = code >> 24, b2 = code >> 16 & 0xFF, b3 = code >> 8 & 0xFF, b4 = code & 0xFF;
    // The lower limits must be tested before the subtractions below, which are unsigned and would
    // wrap. The first byte has no upper limit here; too large a one is caught by the span test at
    // the end.
    if (b1 < 0x81 || b2 < 0x30 || b2 > 0x39 || b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39)
        return kFourByteSpan;
    // The bytes count like digits with 10, 126 and 10 values after the first. 0x81318231 gives ((0
    // * 10 + 1) * 126 + 1) * 10 + 1 = 1271, the place from which four_byte_code makes the same
    // code again.
    const size_t linear = (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
    return linear < kFourByteSpan ? linear : kFourByteSpan;
}

uint16_t gb18030_four_byte(uint32_t code)
{
    const CodeTable &t = gb18030_unicode_tbldword;
    // Tested before the ASCII case, so without the table even 'A' gives 0. cp949 and cp932 keep
    // the same order.
    if (!t.data)
        return 0;
    if (code < 0x80)
        return static_cast<uint16_t>(code);
    const size_t linear = four_byte_linear(code);
    // The index was filled by search_four_byte_code itself, so both ways agree. The search remains
    // for codes outside the run and for a table whose index found no memory.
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
    // Refuses codes that cannot be in the table; this includes 0x80 to 0xFF, a lone byte above
    // ASCII.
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
    // Codes from 0xA1 go on to the table, so a one-byte half-width katakana such as 0xB1 is looked
    // up and not refused as in cp949.
    if (code <= 0xA0 || code > 0xFC4B)
        return 0;
    return decode(cp932_unicode_tbl, code);
}

uint16_t ksc(uint16_t code)
{
    // The 1 makes the code the search key, as records are (Unicode, KSC code); UnicodeToKsc passes
    // 0.
    return ksc_unicode_tbl ? search_pairs(ksc_unicode_tbl, kKscRecords, 1, code, 0) : 0;
}

// The first record of a single-byte table whose byte field is `byte`; an
// absent table has no records.
uint16_t first_match(const CodeTable &t, uint8_t byte, uint16_t missing)
{
    if (!t.data)
        return missing;
    // Entries are 32 bits wide and kNoRecord marks a byte without a record, so the caller's own
    // answer for a missing byte is kept apart from a recorded value.
    if (t.index) {
        const uint32_t unicode = static_cast<const uint32_t *>(t.index)[byte];
        return unicode == kNoRecord ? missing : static_cast<uint16_t>(unicode);
    }
    // Reached for a table without an index. Going upwards gives the first record of a repeated
    // byte, the same one build_byte_index keeps.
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
    // Computed without the table: 0xB0 + 0x0360 = 0x0410, the Cyrillic capital A. Only bytes from
    // 0xF0 depend on the loaded file.
    if (b <= 0xEF)
        return b + 0x0360;
    return first_match(iso_8859_5_unicode_tbl, b, 0);
}

uint16_t iso_8859_6(uint8_t b)
{
    // 0xAD, the soft hyphen, lies inside the shifted range and has to be taken out first. The
    // shift turns 0xC7 into 0x0627, the letter alef.
    if (b < 0xA5 || b == 0xAD)
        return b;
    return b <= 0xF2 ? b + 0x0560 : 0;
}

uint16_t iso_8859_7(uint8_t b)
{
    switch (b) {
    case 0xA1:
    case 0xA2:
        // 0xA1 and 0xA2 become 0x2018 and 0x2019, the single quotation marks.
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
        // The Greek letters sit at a fixed distance: 0xC1 + 0x02D0 = 0x0391, capital alpha. The
        // cases above are the exceptions from 0xA1 on and must stay ahead of this shift.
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
        // 0xE0 to 0xFA are the Hebrew letters, 0x05D0 to 0x05EA; other bytes not named above stay
        // as they are.
        return b >= 0xE0 && b <= 0xFA ? b + 0x04F0 : b;
    }
}

uint16_t iso_8859_9(uint8_t b)
{
    // Six Turkish letters take the places of Latin-1 ones; every other byte equals its Unicode
    // value.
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

// 0xA1 becomes 0x0E01, the first Thai letter.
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
        // 0xBC gives 0x0152 and 0xBD gives 0x0153, the two OE ligatures.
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

// A byte without a record stands for itself, and with the table absent that holds for all bytes,
// so the text then reads as Latin-1.
uint16_t windows_1258(uint8_t b) { return first_match(windows_1258_unicode_tbl, b, b); }

// Rows start at byte 0xC0, so 0xFF reads row 63; field 1 of a row is the Unicode value.
uint16_t koi8r(uint8_t b) { return b < 0xC0 ? b : koi8r_unicode_tbl[b - 0xC0][1]; }

uint16_t windows_1251(uint8_t b) { return b < 0x80 ? b : windows1251_unicode_tbl[b - 0x80]; }


// The single-byte converters read the answers for all 256 bytes from a table
// made from the byte's lookup on first use and again after the code tables
// changed: one array read per byte instead of the lookup's branches.
template <uint16_t (*lookup)(uint8_t)> const uint16_t *byte_answers()
{
    // Each lookup gets its own array and its own generation, as every instance of the template has
    // separate statics.
    static uint16_t answers[256];
    static unsigned made_for = 0;
    // tables_generation starts at 1, so the 0 in made_for forces the first filling. Later any load
    // or release of a table makes the array stale, even one this lookup does not use.
    if (made_for != tables_generation) {
        for (int b = 0; b < 256; ++b)
            answers[b] = lookup(static_cast<uint8_t>(b));
        made_for = tables_generation;
    }
    return answers;
}

template <uint16_t (*lookup)(uint8_t)> int convert_byte_answers(uint8_t *src, uint16_t *dest, int dest_len)
{
    // The generation is checked once per string, not per byte.
    const uint16_t *answers = byte_answers<lookup>();
    return convert_bytes(src, dest, dest_len, [answers](uint8_t b) { return answers[b]; });
}

}  // namespace

}  // namespace tesli::converts

using namespace tesli::converts;

// ---- Table loading ----

TESLI_EXPORT int convert_init(uint32_t param)
{
    // The table pointers start empty; only the count of calls is kept.
    ++nRefCounter;
    // The bits replace the earlier choice and do not add to it: after 0x01C, a call with 0x100
    // frees the GB18030 tables and leaves CP932. Result 0 means that a file was read only in part.
    return load_tables(kTables, param);
}

TESLI_EXPORT int convert_init_local(void)
{
    // With the areas never set, the first is English and the second SC, so the GB18030 tables are
    // loaded. local_to_unicode resolves the area in the same way, which keeps tables and converter
    // matched.
    int area = tavk_get_areacode();
    if (area == AREA_CODE_ENGLISH)
        area = tavk_get_sec_areacode();
    const char *name = nullptr;
    uint32_t bits = 0;
    switch (area) {
    case AREA_CODE_SC:
        // 0x01C is 0x004 + 0x008 + 0x010: both two-byte directions and the four-byte table.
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
        // Shares Poland's table; the null name just leaves out the message.
        bits = 0x200;
        break;
    case AREA_CODE_VIETNAM:
        bits = 0x800;
        break;
    default:
        // Counts as success and leaves tables from an earlier call loaded. Areas such as Greece or
        // Thailand end here because their converters compute every answer.
        std::printf("converts init NULL");
        return 1;
    }
    if (name)
        std::printf("converts init %s\n", name);
    return convert_init(bits);
}

// Frees the tables at once, however many convert_init calls came before. Lookups may still be
// called and answer as for absent tables.
TESLI_EXPORT void convert_uninit(void) { free_tables(kTables); }

// ---- Single characters ----

TESLI_EXPORT uint16_t UnicodeToGb18030(uint16_t unicode) { return encode_gb18030_two_byte(unicode_gb18030_tbl, unicode); }

TESLI_EXPORT uint16_t Gb18030ToUnicodeDword(uint32_t code) { return gb18030_four_byte(code); }

TESLI_EXPORT uint32_t UnicodeToGb18030Dword(uint16_t unicode)
{
    // The index leads only from code to Unicode, so this direction searches the records, comparing
    // the unicode field and returning the code field.
    return encode_gb18030<uint32_t>(gb18030_unicode_tbldword, unicode, [](const CodeTable &t, uint16_t u) {
        return search_dword(t, u, &DwordRecord::unicode, &DwordRecord::code);
    });
}

TESLI_EXPORT uint16_t Cp949ToUnicode(uint16_t code) { return cp949(code); }

TESLI_EXPORT uint16_t Cp932ToUnicode(uint16_t code) { return cp932(code); }

TESLI_EXPORT uint16_t KscToUnicode(uint16_t code) { return ksc(code); }

TESLI_EXPORT uint16_t UnicodeToKsc(uint16_t unicode)
{
    return unicode_ksc_tbl ? tesli::search_pairs(unicode_ksc_tbl, kKscRecords, 0, unicode, 0) : 0;
}

// ---- Single bytes ----

TESLI_EXPORT uint16_t Iso_8859_1_to_unicode(uint8_t *src) { return src ? *src : 0; }
// These exports read exactly one byte and ask the lookup directly, not the cached answers. A null
// pointer gives 0, the same as a zero byte.
TESLI_EXPORT uint16_t Iso_8859_2_to_unicode(uint8_t *src) { return src ? iso_8859_2(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_5_to_unicode(uint8_t *src) { return src ? iso_8859_5(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_6_to_unicode(uint8_t *src) { return src ? iso_8859_6(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_7_to_unicode(uint8_t *src) { return src ? iso_8859_7(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_8_to_unicode(uint8_t *src) { return src ? iso_8859_8(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_9_to_unicode(uint8_t *src) { return src ? iso_8859_9(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_11_to_unicode(uint8_t *src) { return src ? iso_8859_11(*src) : 0; }
TESLI_EXPORT uint16_t Iso_8859_15_to_unicode(uint8_t *src) { return src ? iso_8859_15(*src) : 0; }
TESLI_EXPORT uint16_t Windows_1258_to_unicode(uint8_t *src) { return src ? windows_1258(*src) : 0; }

// ---- Strings ----

TESLI_EXPORT int big5_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return str_Big5ToUnicode(src, dest, dest_len);
}

TESLI_EXPORT int gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    // Handles four-byte codes as well, through the function passed in; str_gb18030_to_unicode has
    // only the two-byte lookup.
    return convert_gb18030(src, dest, dest_len, gb18030_four_byte);
}

TESLI_EXPORT int ksc_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    // The result is one more than the count from convert_pairs; the other exports ending in + 1
    // follow the same rule.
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
    // Needs no table, as the first 256 Unicode values are Latin-1.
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
    // Calls the lookup for each byte instead of using byte_answers, because iso_8859_15 prints:
    // the cache would print for all 256 bytes when filled and nothing for the text itself.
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
        // Uses the built-in windows-1251 table, so Russian text converts without any loaded file.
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
        // Areas not listed are taken as UTF-8. This count comes without the extra one that
        // converters such as str_iso_8859_1_to_unicode add, so the result's meaning depends on the
        // area.
        return utf8_to_unicode(local, uni, uni_len);
    }
}
