// What the two forms of the text converters (the library's and the audio
// player's) share inside the library: the code tables and their loading, the
// two-byte lookups and the string loop. Each form's file adds its own tables,
// its load order and folder, and its differing converters.
//
// The decoding tables get an index at load time: the answer of the table's
// binary search for every key (for the single-byte tables, searched from the
// start, the first record of each byte), so that the converters cost one
// array read per character and still answer exactly as the search does.
#pragma once

#include "code_search.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tesli::converts {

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

// The tables of both forms. Each form has its own Unicode-to-GB18030 table,
// for its size differs.
extern CodeTable big5_unicode_tbl;
extern CodeTable unicode_big5_tbl;
extern CodeTable gb18030_unicode_tbl;

// Each table's bit of the load and the number of its read-failure message.
struct LoadStep {
    CodeTable *table;
    uint32_t bit;
    int number;
};

// A form's tables in the order they are loaded, and how it opens the file
// of a table in its folder (none: the table is skipped).
struct TableSet {
    const LoadStep *steps;
    size_t count;
    FILE *(*open)(const char *file);
};

// Loads the tables whose bits are set and frees the others, in load order;
// 1, or 0 after a file read only in part.
int load_tables(const TableSet &set, uint32_t bits);
void free_tables(const TableSet &set);

// Counts the changes of the loaded tables, so that what is derived from them
// (the single-byte answers) knows when to be made again.
extern unsigned tables_generation;

// dir + file in `path`, built without allocating: the tables are loaded from
// C, where an exception of a failed allocation would end the host program.
template <size_t N> bool table_path(char (&path)[N], const char *dir, const char *file)
{
    const int n = std::snprintf(path, N, "%s%s", dir, file);
    return n > 0 && size_t(n) < N;
}

inline const Pair *pairs(const CodeTable &t) { return static_cast<const Pair *>(t.data); }
inline const uint16_t *word_index(const CodeTable &t) { return static_cast<const uint16_t *>(t.index); }

// The four-byte GB18030 codes run b1 b2 b3 b4 with b1, b3 in 0x81-0xFE and
// b2, b4 in 0x30-0x39; the index covers 81308130-8431A439, the codes of the
// Basic Multilingual Plane, by their place in that run.
constexpr size_t kFourByteSpan = 39420;

// Searches the four-byte table on one field of its records and gives the
// other of the record found, or 0.
template <class Key, class Value>
Value search_dword(const CodeTable &t, Key key, Key DwordRecord::*key_field, Value DwordRecord::*value_field)
{
    Value value = 0;
    tesli::binary_search(
        static_cast<const DwordRecord *>(t.data), t.records, key,
        [key_field](const DwordRecord &r) { return r.*key_field; },
        [value_field](const DwordRecord &r) { return r.*value_field; }, &value);
    return value;
}

inline uint16_t search_four_byte_code(const CodeTable &t, uint32_t code)
{
    return search_dword(t, code, &DwordRecord::code, &DwordRecord::unicode);
}

// The one-byte index holds, for each byte, its first record's Unicode or
// kNoRecord.
constexpr uint32_t kNoRecord = 0x10000;

inline uint16_t decode(const CodeTable &t, uint16_t code)
{
    return t.index ? word_index(t)[code] : search_pairs(pairs(t), t.records, 0, code, 0);
}

// The code of the record whose Unicode field is `unicode`.
inline uint16_t encode(const CodeTable &t, uint16_t unicode)
{
    return search_pairs(pairs(t), t.records, 1, unicode, 0);
}

// The GB18030 code of `unicode` from the reverse table `t`, whose records
// `search` looks it up in.
template <class Code, class Search> Code encode_gb18030(const CodeTable &t, uint16_t unicode, Search search)
{
    if (!t.data)
        return 0;
    if (unicode < 0x80)
        return unicode;
    if (unicode == 0x20AC)
        return 0x80;
    return search(t, unicode);
}

// The two-byte code of `unicode` in the form's reverse table.
inline uint16_t encode_gb18030_two_byte(const CodeTable &t, uint16_t unicode)
{
    return encode_gb18030<uint16_t>(t, unicode, encode);
}

// The two-byte Big5 codes with their table's bounds; the code's Unicode
// value, or 0.
constexpr uint16_t kBig5First = 0xA140, kBig5Last = 0xF9FE;

inline uint16_t big5(uint16_t code)
{
    if (!big5_unicode_tbl.data)
        return 0;
    if (code < 0x80)
        return code;
    if (code < kBig5First || code > kBig5Last)
        return 0x0020;
    return decode(big5_unicode_tbl, code);
}

// The two-byte GB18030 codes; as big5.
constexpr uint16_t kGb18030First = 0x8140, kGb18030Last = 0xFE4F;

inline uint16_t gb18030(uint16_t code)
{
    if (!gb18030_unicode_tbl.data) {
        std::puts("NULL == gb18030_unicode_tbl");
        return 0;
    }
    if (code < 0x80)
        return code;
    if (code == 0x80)
        return 0x20AC;
    if (code < kGb18030First || code > kGb18030Last)
        return 0x0020;
    return decode(gb18030_unicode_tbl, code);
}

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

// GB18030 text: a lead byte followed by a digit starts a four-byte code,
// which `four_byte` turns into Unicode; one cut short by the terminating zero
// ends the text there.
template <class FourByte> int convert_gb18030(uint8_t *src, uint16_t *dest, int dest_len, FourByte four_byte)
{
    return convert(src, dest, dest_len, [four_byte](const uint8_t *&s) -> uint16_t {
        if (s[0] < 0x80 || s[1] < 0x30 || s[1] > 0x39)
            return next_pair(s, gb18030);
        if (s[2] == 0 || s[3] == 0)
            return 0;
        const uint32_t code = uint32_t{s[0]} << 24 | s[1] << 16 | s[2] << 8 | s[3];
        s += 4;
        return four_byte(code);
    });
}

// One UTF-8 character: its length (0 for an invalid sequence, *unicode then
// untouched). Reads no byte after one that cannot continue the sequence.
inline int decode_utf8(const uint8_t *s, uint16_t *unicode)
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

// Encodes characters while fewer than `limit` bytes are written, then a
// zero byte; returns the bytes before it.
int encode_utf8_string(const uint16_t *src, uint8_t *out, int limit);

}  // namespace tesli::converts
