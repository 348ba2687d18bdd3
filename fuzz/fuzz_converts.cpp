// Every string converter on arbitrary bytes, in every area, and the way back:
// the reverse lookups and UTF-8 over the units each converter made and over
// the input taken as units. The text is copied up to its first zero byte into
// a heap block of exactly that size plus the zero, and the destination is a
// heap block of exactly dest_len units, so that the sanitizers catch a read
// past the zero byte or a write past dest_len.
#include "tesli/converts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#ifdef TESLI_PLAYER_FORM
#include "program.h"
#else
#include "tesli/areacode.h"
#endif

namespace {

struct Converter {
    int (*convert)(uint8_t *, uint16_t *, int);
    bool plus_one;
};

int utf8_counting(uint8_t *src, uint16_t *dest, int dest_len)
{
    int errors = -1;
    const int result = utf8_to_unicode2(src, dest, dest_len, &errors);
    if (errors < 0)
        abort();
    return result;
}

#ifndef TESLI_PLAYER_FORM
// local_to_unicode answers as the converter of the effective area does: the
// GB18030 and UTF-8 ones give the count, the others count+1. This gives the
// count in every area.
int local_counting(uint8_t *src, uint16_t *dest, int dest_len)
{
    int area = tavk_get_areacode();
    if (area == AREA_CODE_ENGLISH)
        area = tavk_get_sec_areacode();
    const bool counts = area == AREA_CODE_SC || area == AREA_CODE_INDIA || area == AREA_CODE_INDONESIA ||
                        area < 0 || area >= AREA_CODE_MAX;
    const int result = local_to_unicode(src, dest, dest_len);
    return counts ? result : result - 1;
}
#endif

const Converter kConverters[] = {
#ifdef TESLI_PLAYER_FORM
    {big5_to_unicode, false},
#else
    {big5_to_unicode, true},
    {ksc_to_unicode, true},
    {str_Cp949_to_unicode, true},
    {str_Cp932_to_unicode, true},
    {str_koi8r_to_unicode, true},
    {str_windows_1251_to_unicode, true},
    {str_iso_8859_1_to_unicode, true},
    {str_iso_8859_2_to_unicode, true},
    {str_iso_8859_5_to_unicode, true},
    {str_iso_8859_6_to_unicode, true},
    {str_iso_8859_7_to_unicode, true},
    {str_iso_8859_8_to_unicode, true},
    {str_iso_8859_9_to_unicode, true},
    {str_iso_8859_11_to_unicode, true},
    {str_iso_8859_15_to_unicode, true},
    {str_Windows_1258_to_unicode, true},
    {local_counting, false},
#endif
    {str_Big5ToUnicode, true},
    {str_gb18030_to_unicode, true},
    {gb18030_to_unicode, false},
    {utf8_to_unicode, false},
    {utf8_counting, true},
};

// The reverse direction over `n` units: every lookup back to a legacy
// encoding, and UTF-8 there and back again.
void reverse(const uint16_t *units, int n)
{
    std::vector<uint16_t> text(units, units + n);
    text.push_back(0);
    for (int i = 0; i < n; ++i) {
        const uint16_t u = text[i];
        if (u < 0x80 && (UnicodeToBig5(u) != u || UnicodeToGb18030(u) != u))
            abort();
#ifndef TESLI_PLAYER_FORM
        UnicodeToGb18030Dword(u);
        UnicodeToKsc(u);
        UnicodeToSingle(u);
        UnicodeToEnd(u);
        UnicodeToHead(u);
        UnicodeToMid(u);
#endif
    }
    std::vector<uint8_t> utf8(3 * size_t(n) + 1, 0xAA);
    const int bytes = UnicodeToUtf8(text.data(), utf8.data());
    if (bytes < n || bytes > 3 * n || utf8[bytes] != 0)
        abort();
    std::vector<uint16_t> back(size_t(n) + 1, 0xAAAA);
    int errors = -1;
    if (utf8_to_unicode2(utf8.data(), back.data(), n + 1, &errors) != n + 1 || errors != 0)
        abort();
    if (!std::equal(text.begin(), text.end(), back.begin()))
        abort();
#ifdef TESLI_PLAYER_FORM
    // The bounded form stops before a character once `limit` bytes are
    // written, and holds a start of the whole encoding.
    for (int limit : {0, 1, 2, 3, bytes / 2, bytes}) {
        std::vector<char> cut(size_t(limit) + 3, 0x55);
        const int got = unicode_to_utf8(text.data(), cut.data(), limit);
        if (got < 0 || got > limit + 2 || got > bytes || cut[size_t(got)] != 0 ||
            std::memcmp(cut.data(), utf8.data(), size_t(got)) != 0)
            abort();
    }
#endif
}

// The converters' messages (one per byte for ISO-8859-15) go nowhere.
ssize_t discard(void *, const char *, size_t size) { return static_cast<ssize_t>(size); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    // The tables are found relative to the working directory; the fuzzer's
    // own relative paths need it back afterwards.
    char *cwd = getcwd(nullptr, 0);
#ifdef TESLI_PLAYER_FORM
    program_select(PROGRAM_TUNOVA_SET);
    convert_set_table_dir("./table/");
    if (!cwd || chdir(PLAYER_TABLE_PARENT) != 0 || convert_init() != 1)
        abort();
#else
    if (!cwd || chdir(TESLI_READER_DIR "/bin") != 0 || convert_init(0xF9F) != 1)
        abort();
#endif
    if (chdir(cwd) != 0)
        abort();
    std::free(cwd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#ifdef TESLI_PLAYER_FORM
    constexpr size_t kHead = 1;
#else
    // Then the primary and the secondary area, beyond the last area too.
    constexpr size_t kHead = 3;
#endif
    if (size < kHead)
        return 0;
    // The first byte chooses dest_len, from -2 up.
    const int dest_len = static_cast<int>(data[0]) - 2;
#ifndef TESLI_PLAYER_FORM
    tavk_set_areacode(data[1] % (AREA_CODE_MAX + 2), data[2] % (AREA_CODE_MAX + 2));
#endif
    const uint8_t *text = data + kHead;
    const size_t text_len = strnlen(reinterpret_cast<const char *>(text), size - kHead);

    for (const Converter &c : kConverters) {
        std::vector<uint8_t> src(text, text + text_len);
        src.push_back(0);
        // With no room the destination is null, so that any write shows.
        std::vector<uint16_t> dest(dest_len > 0 ? dest_len : 0);
        uint16_t *out = dest_len > 0 ? dest.data() : nullptr;
        const int result = c.convert(src.data(), out, dest_len);
        const int count = c.plus_one ? result - 1 : result;
        const int room = dest_len > 0 ? dest_len : 0;
        if (count < 0 || count > room)
            abort();
        if (count < room && dest[count] != 0)
            abort();
        for (int i = 0; i < count; ++i)
            if (dest[i] == 0)
                abort();
        reverse(dest.data(), count);
    }
    // The input itself as units, up to the first zero unit.
    std::vector<uint16_t> units;
    for (size_t i = kHead; i + 1 < size; i += 2) {
        const uint16_t u = static_cast<uint16_t>(data[i] | data[i + 1] << 8);
        if (u == 0)
            break;
        units.push_back(u);
    }
    reverse(units.data(), static_cast<int>(units.size()));
    return 0;
}
