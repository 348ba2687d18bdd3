// The code-table loader and the index it builds, of the library and of the
// player's reduced form, on arbitrary table files: whatever the files hold (unsorted, repeated keys, short), every
// lookup answers as a binary search over the file's records does (the first
// matching record for the single-byte tables), and a short file fails the
// load and leaves its table absent.
//
// Input: two bytes that choose up to two tables (the index of each is built
// over every code, which takes its time), a byte whose bit 0 cuts one
// table's file short (bits 1-7 choose which), then the records. Each chosen table's
// file is the records repeated up to the table's size, where the form reads
// its tables ("../share/" for the library, "./table/" for the music settings
// program) in a folder of the target's own under the build.
#include "tesli/converts.h"

#ifdef TESLI_PLAYER_FORM
#include "program.h"
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum Kind { PAIRS_BY_CODE, PAIRS_BY_UNICODE, FOUR_BYTE, FIRST_MATCH };
enum Id { BIG5, GB, GB4, CP949, CP932, UBIG5, UGB, ISO2, ISO5, W1258 };

struct Table {
    Id id;
    const char *file;
    uint32_t bit;
    size_t records, record_size;
    Kind kind;
};

// The library's tables, in its load order.
constexpr Table LIBRARY_TABLES[] = {
    {BIG5, "big5_unicode_tbl.bin", 0x001, 13503, 4, PAIRS_BY_CODE},
    {GB, "gb18030_unicode_tbl.bin", 0x004, 23940, 4, PAIRS_BY_CODE},
    {GB4, "gb18030_unicode_tbldword.bin", 0x010, 39418, 8, FOUR_BYTE},
    {CP949, "cp949_unicode_tbl.bin", 0x080, 17048, 4, PAIRS_BY_CODE},
    {CP932, "cp932_unicode_tbl.bin", 0x100, 7787, 4, PAIRS_BY_CODE},
    {UBIG5, "unicode_big5_tbl.bin", 0x002, 13503, 4, PAIRS_BY_UNICODE},
    {UGB, "unicode_gb18030_tbl.bin", 0x008, 23940, 4, PAIRS_BY_UNICODE},
    {ISO2, "iso_8859_2_unicode_tbl.bin", 0x200, 95, 4, FIRST_MATCH},
    {ISO5, "iso_8859_5_unicode_tbl.bin", 0x400, 16, 4, FIRST_MATCH},
    {W1258, "windows_1258_unicode_tbl.bin", 0x800, 36, 4, FIRST_MATCH},
};

#ifdef TESLI_PLAYER_FORM
// The player's four, in its load order; its Unicode-to-GB18030 table is the
// GBK subset.
constexpr Table with_records(Table t, size_t records) { return t.records = records, t; }
const char *const TABLE_DIR = "/run/table/";
constexpr Table TABLES[] = {LIBRARY_TABLES[0], LIBRARY_TABLES[5], LIBRARY_TABLES[1],
                            with_records(LIBRARY_TABLES[6], 21791)};
#else
const char *const TABLE_DIR = "/share/";
constexpr const Table (&TABLES)[10] = LIBRARY_TABLES;
#endif
constexpr size_t TABLE_COUNT = sizeof TABLES / sizeof TABLES[0];

std::string work;
// The bytes of each table as loaded, or empty when it should be absent.
std::string loaded[TABLE_COUNT];

ssize_t discard(void *, const char *, size_t n) { return ssize_t(n); }

void remove_work()
{
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

uint32_t le16(const std::string &b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t le32(const std::string &b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// field 0 or 1 of (u16, u16) record i; for the four-byte table, field 0 is
// the u32 code and field 1 the Unicode.
uint32_t field(size_t table, size_t i, int f)
{
    const Table &t = TABLES[table];
    const std::string &b = loaded[table];
    if (t.kind == FOUR_BYTE)
        return f == 0 ? le32(b, i * 8) : le16(b, i * 8 + 4);
    return le16(b, i * 4 + 2 * size_t(f));
}

// The table's binary search: the other field of the record found, or 0.
uint32_t search(size_t table, int key_field, uint32_t key)
{
    long low = 0, high = long(TABLES[table].records) - 1;
    while (low <= high) {
        long mid = (low + high) / 2;
        uint32_t k = field(table, size_t(mid), key_field);
        if (key < k)
            high = mid - 1;
        else if (key > k)
            low = mid + 1;
        else
            return field(table, size_t(mid), 1 - key_field);
    }
    return 0;
}

bool present(size_t table) { return !loaded[table].empty(); }

// The first record of `byte`, or `none`; a table not loaded has none.
uint32_t first_match(size_t table, uint32_t byte, uint32_t none)
{
    for (size_t i = 0; present(table) && i < TABLES[table].records; ++i)
        if (field(table, i, 0) == byte)
            return field(table, i, 1);
    return none;
}

uint32_t reference(size_t table, uint32_t key)
{
    // An absent table answers 0 even below 0x80; the single-byte pages count
    // it as empty.
    const Id id = TABLES[table].id;
    if (!present(table) && TABLES[table].kind != FIRST_MATCH)
        return 0;
    switch (id) {
    case BIG5:
        return key < 0x80 ? key : key < 0xA140 || key > 0xF9FE ? 0x20 : search(table, 0, key);
    case GB:
        return key < 0x80 ? key : key == 0x80 ? 0x20AC : key < 0x8140 || key > 0xFE4F ? 0x20 : search(table, 0, key);
    case GB4: return key < 0x80 ? key : search(table, 0, key);
    case CP949: return key < 0x80 ? key : key < 0x8141 || key > 0xFDFE ? 0 : search(table, 0, key);
    case CP932: return key < 0x80 ? key : key <= 0xA0 || key > 0xFC4B ? 0 : search(table, 0, key);
    case UBIG5: return key < 0x80 ? key : search(table, 1, key);
    case UGB: return key < 0x80 ? key : key == 0x20AC ? 0x80 : search(table, 1, key);
    case ISO2: return key < 0xA1 ? key : first_match(table, key, 0);
    case ISO5: return key < 0xA1 ? key : key <= 0xEF ? key + 0x360 : first_match(table, key, 0);
    case W1258: return first_match(table, key, key);
    }
    return 0;
}

uint32_t lookup(size_t table, uint32_t key)
{
    switch (TABLES[table].id) {
    case BIG5: return Big5ToUnicode(uint16_t(key));
    case GB: return Gb18030ToUnicode(uint16_t(key));
    case UBIG5: return UnicodeToBig5(uint16_t(key));
    case UGB: return UnicodeToGb18030(uint16_t(key));
#ifndef TESLI_PLAYER_FORM
    case GB4: return Gb18030ToUnicodeDword(key);
    case CP949: return Cp949ToUnicode(uint16_t(key));
    case CP932: return Cp932ToUnicode(uint16_t(key));
    case ISO2: {
        uint8_t byte = uint8_t(key);
        return Iso_8859_2_to_unicode(&byte);
    }
    case ISO5: {
        uint8_t byte = uint8_t(key);
        return Iso_8859_5_to_unicode(&byte);
    }
    case W1258: {
        uint8_t byte = uint8_t(key);
        return Windows_1258_to_unicode(&byte);
    }
#else
    default: break;
#endif
    }
    return 0;
}

// The four-byte codes of the Basic Multilingual Plane run b1 b2 b3 b4 with
// b1, b3 in 0x81-0xFE and b2, b4 in 0x30-0x39.
uint32_t four_byte_code(uint32_t linear)
{
    return (0x81 + linear / 12600) << 24 | (0x30 + linear / 1260 % 10) << 16 | (0x81 + linear / 10 % 126) << 8 |
           (0x30 + linear % 10);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    work = std::string(FUZZ_WORK_DIR) + "/code-tables." + std::to_string(getpid());
    for (const char *dir : {"", "/share", "/run", "/run/table"})
        mkdir((work + dir).c_str(), 0755);
    std::atexit(remove_work);
    if (chdir((work + "/run").c_str()) != 0)
        abort();
#ifdef TESLI_PLAYER_FORM
    program_select(PROGRAM_TUNOVA_SET);
    convert_set_table_dir("./table/");
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t bits = TABLES[input[0] % TABLE_COUNT].bit | (input[1] < TABLE_COUNT ? TABLES[input[1]].bit : 0);
    const bool cut = input[2] & 1;
    const size_t cut_table = (input[2] >> 1) % TABLE_COUNT;
    const std::string records(reinterpret_cast<const char *>(input) + 3, size - 3);

#ifdef TESLI_PLAYER_FORM
    convert_uninit();  // nothing kept from the last input
#else
    convert_init(0);
#endif
    bool whole = true;  // every table before the cut one loads
    for (size_t i = 0; i < TABLE_COUNT; ++i) {
        const Table &t = TABLES[i];
        loaded[i].clear();
        const std::string path = work + TABLE_DIR + t.file;
        if (!(bits & t.bit)) {
            unlink(path.c_str());
            continue;
        }
        std::string bytes;
        const size_t full = t.records * t.record_size;
        while (bytes.size() < full)
            bytes += records;
        bytes.resize(cut && i == cut_table ? full - 1 : full);
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            abort();
        if (whole && bytes.size() == full)
            loaded[i] = bytes;
        else
            whole = false;
    }
#ifdef TESLI_PLAYER_FORM
    // The player's form loads all four; a missing file is skipped.
    if (convert_init() != int(whole))
        abort();
#else
    if (convert_init(bits) != int(whole))
        abort();
#endif

    // Each table at its records' keys and fields, keys made of the input,
    // and a spread of all others.
    std::vector<uint32_t> keys;
    for (size_t i = 0; i + 1 < records.size(); i += 2)
        keys.push_back(uint8_t(records[i]) << 8 | uint8_t(records[i + 1]));
    for (uint32_t k = 0; k < 0x10000; k += 251)
        keys.push_back(k);
    for (size_t t = 0; t < TABLE_COUNT; ++t) {
        std::vector<uint32_t> mine = keys;
        if (present(t))
            for (size_t i = 0; i < TABLES[t].records && i < 64; ++i)
                for (int f = 0; f < 2; ++f)
                    for (uint32_t d : {0u, 1u})
                        mine.push_back(field(t, i, f) + d);
        if (TABLES[t].id == GB4)
            for (uint32_t linear = 0; linear < 39420; linear += 97)
                mine.push_back(four_byte_code(linear));
        for (uint32_t key : mine) {
            if (TABLES[t].id != GB4)
                key &= TABLES[t].kind == FIRST_MATCH ? 0xFF : 0xFFFF;
            if (lookup(t, key) != reference(t, key))
                abort();
        }
    }

    // The converters over the records as text reach the same tables.
    std::string text = records.substr(0, 512);
    std::vector<uint16_t> dest(text.size() + 1);
    std::vector<uint8_t> src(text.begin(), text.end());
    src.push_back(0);
    big5_to_unicode(src.data(), dest.data(), int(dest.size()));
    gb18030_to_unicode(src.data(), dest.data(), int(dest.size()));
#ifndef TESLI_PLAYER_FORM
    str_Cp949_to_unicode(src.data(), dest.data(), int(dest.size()));
    str_Cp932_to_unicode(src.data(), dest.data(), int(dest.size()));
    str_iso_8859_2_to_unicode(src.data(), dest.data(), int(dest.size()));
    str_iso_8859_5_to_unicode(src.data(), dest.data(), int(dest.size()));
    str_Windows_1258_to_unicode(src.data(), dest.data(), int(dest.size()));
#endif
    convert_uninit();
    return 0;
}
