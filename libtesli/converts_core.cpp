// Text encodings, the part both forms share: the code tables' loading and
// index, the Big5 and GB18030 two-byte lookups, and the UTF-8 converters.
#include "converts_core_internal.h"

#include "tesli/converts_core.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace tesli::converts {

// Loads and indexes the code tables and holds the conversions that need only Big5, two-byte
// GB18030 or UTF-8. load_tables walks a caller's list of steps, frees the tables not asked for and
// reads the missing ones; a loaded table may get an index that answers a lookup with one array
// read. Each load or release raises tables_generation, by which answers cached elsewhere are known
// to be stale. The exports at the end pass their text through these tables or the UTF-8 routines.
CodeTable big5_unicode_tbl{"big5_unicode_tbl.bin", 13503, 4, Index::two_byte, nullptr, nullptr};
CodeTable unicode_big5_tbl{"unicode_big5_tbl.bin", 13503, 4, Index::none, nullptr, nullptr};
CodeTable gb18030_unicode_tbl{"gb18030_unicode_tbl.bin", 23940, 4, Index::two_byte, nullptr,
                              nullptr};

// Starts above 0 so that a cache marked 0 counts as never filled.
unsigned tables_generation = 1;

namespace {

// ---- The four-byte GB18030 codes ----

uint32_t four_byte_code(size_t linear)
{
    // Undoes four_byte_linear digit by digit: 12600 gives b1 = 1 and zeros, so 0x82308130, the
    // first code after those that begin with 0x81.
    const uint32_t b4 = linear % 10, b3 = linear / 10 % 126, b2 = linear / 1260 % 10,
                   b1 = linear / 12600;
    return (0x81 + b1) << 24 | (0x30 + b2) << 16 | (0x81 + b3) << 8 | (0x30 + b4);
}

// ---- Loading ----

void build_byte_index(CodeTable &t)
{
    // Without memory the index stays null and first_match scans the records.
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
    // A two-byte index has 65536 entries of 2 bytes, 128 KiB for each such table, whatever its
    // number of records.
    const size_t keys = t.index_kind == Index::two_byte ? 0x10000 : kFourByteSpan;
    // Without memory for the index the table is searched as it stands.
    uint16_t *index = static_cast<uint16_t *>(std::malloc(keys * sizeof *index));
    if (!index)
        return;
    // Each entry is the answer of the search it replaces, so repeated keys and missing ones (0)
    // come out the same with and without an index.
    for (size_t key = 0; key < keys; ++key)
        index[key] = t.index_kind == Index::two_byte
                         ? search_pairs(pairs(t), t.records, 0, static_cast<uint16_t>(key), 0)
                         : search_four_byte_code(t, four_byte_code(key));
    t.index = index;
}

void free_table(CodeTable &t)
{
    // Freeing an absent table changes no answer, so the caches stay valid.
    if (t.data)
        ++tables_generation;
    std::free(t.data);
    std::free(t.index);
    // The null pointers let a second release pass harmlessly and tell load_tables that the table
    // must be read again.
    t.data = nullptr;
    t.index = nullptr;
}

// Reads the table's file in one piece. A file that cannot be opened, or no
// memory, leaves the table absent; a file read only in part too, and gives
// false.
bool load_table(CodeTable &t, FILE *(*open)(const char *))
{
    const size_t bytes = t.records * t.record_size;
    void *block = std::malloc(bytes);
    if (!block)
        return true;
    FILE *file = open(t.file);
    if (!file) {
        std::free(block);
        return true;
    }
    // The block is read as a single item, so fread gives 1 only when all bytes came, 54012 for
    // Big5. Bytes beyond that in the file are ignored.
    const bool whole = std::fread(block, bytes, 1, file) == 1;
    std::fclose(file);
    if (!whole) {
        std::free(block);
        return false;
    }
    // Set only after a complete read, so lookups never see a half-filled table.
    t.data = block;
    ++tables_generation;
    // build_index takes any kind other than one_byte and two_byte for four_byte, so Index::none
    // must be stopped here.
    if (t.index_kind != Index::none)
        build_index(t);
    return true;
}

// ---- UTF-8 ----

// An invalid sequence gives U+007F and takes one byte.
int convert_utf8(uint8_t *src, uint16_t *dest, int dest_len, int *invalid)
{
    int bad = 0;
    const int count = convert(src, dest, dest_len, [&bad](const uint8_t *&s) {
        uint16_t unicode = 0;
        const int len = decode_utf8(s, &unicode);
        if (len == 0) {
            ++bad;
            // decode_utf8 reports 0 bytes for an invalid sequence; without this step the loop
            // would stay on the same byte.
            ++s;
            return uint16_t{0x7F};
        }
        s += len;
        return unicode;
    });
    // Printed once per string, however many bytes were bad.
    if (bad > 0)
        std::puts("utf8 string err!");
    *invalid = bad;
    return count;
}

int encode_utf8(uint16_t unicode, uint8_t *out)
{
    // The value decides the length: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC. out needs
    // room for three bytes.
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

}  // namespace

int load_tables(const TableSet &set, uint32_t bits)
{
    for (size_t i = 0; i < set.count; ++i) {
        const LoadStep &step = set.steps[i];
        CodeTable &t = *step.table;
        if (!(bits & step.bit)) {
            // A table that is wanted and already loaded is kept and not read again.
            free_table(t);
        } else if (!t.data && !load_table(t, set.open)) {
            std::printf("%s,%d: error\n", "convert_init", step.number);
            // Stops at the first partial file: tables loaded before it stay usable, and later
            // steps are neither loaded nor freed.
            return 0;
        }
    }
    return 1;
}

void free_tables(const TableSet &set)
{
    for (size_t i = 0; i < set.count; ++i)
        free_table(*set.steps[i].table);
}

int encode_utf8_string(const uint16_t *src, uint8_t *out, int limit)
{
    if (!out)
        return 0;
    int n = 0;
    if (!src) {
        out[0] = 0;
        return 0;
    }
    // The limit is tested before a character, not after it, so the last one may pass it by two
    // bytes. With the final zero, out needs limit + 3 bytes: at limit 4, two three-byte characters
    // and the zero take 7.
    for (; *src && n < limit; ++src)
        n += encode_utf8(*src, out + n);
    out[n] = 0;
    return n;
}

}  // namespace tesli::converts

using namespace tesli::converts;

// ---- Single characters ----

TESLI_EXPORT uint16_t Big5ToUnicode(uint16_t code) { return big5(code); }

TESLI_EXPORT uint16_t UnicodeToBig5(uint16_t unicode)
{
    if (!unicode_big5_tbl.data) {
        std::puts("NULL == unicode_big5_tbl");
        return 0;
    }
    // ASCII is answered only once the table is known to be present; without it every character
    // gives 0.
    return unicode < 0x80 ? unicode : encode(unicode_big5_tbl, unicode);
}

TESLI_EXPORT uint16_t Gb18030ToUnicode(uint16_t code) { return gb18030(code); }

// ---- Strings ----

TESLI_EXPORT int str_Big5ToUnicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_pairs(src, dest, dest_len, big5) + 1;
}

TESLI_EXPORT int str_gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    std::puts("str_gb18030_to_unicode....!");
    return convert_pairs(src, dest, dest_len, gb18030) + 1;
}

TESLI_EXPORT int utf8_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    int invalid = 0;
    // The number of invalid bytes is dropped here; utf8_to_unicode2 hands it out.
    return convert_utf8(src, dest, dest_len, &invalid);
}

TESLI_EXPORT int utf8_to_unicode2(uint8_t *src, uint16_t *dest, int dest_len, int *perr_count)
{
    int invalid = 0;
    // One more than utf8_to_unicode returns for the same text, so the two results cannot be
    // exchanged.
    const int count = convert_utf8(src, dest, dest_len, &invalid) + 1;
    if (perr_count)
        *perr_count = invalid;
    return count;
}

// ---- UTF-8 ----

TESLI_EXPORT int UnicodeToUtf8(uint16_t *src, uint8_t *putf8)
{
    // INT_MAX means no practical limit: the caller must provide up to three bytes per character
    // and one for the zero.
    return encode_utf8_string(src, putf8, INT_MAX);
}

// Decodes a single sequence, not a string, and returns the bytes it took, 0 when it is invalid.
TESLI_EXPORT int Utf8ToUnicode(uint8_t *src, uint16_t *punicode) { return decode_utf8(src, punicode); }
