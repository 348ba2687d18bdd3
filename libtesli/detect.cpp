// Character-set detection: a byte-order mark decides at once, then a sample
// of the file's first bytes is tested for UTF-8, then a fallback rule guesses.
// The library falls back on the set of the device's area; the player form
// weighs the sample's double-byte pairs between GB18030 and Big5.
#include "tesli/detect.h"

#include "regular_file.h"
#include "tesli/converts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#ifndef TESLI_PLAYER_FORM
#include "guard.h"
#include "tesli/areacode.h"
#endif

namespace {

constexpr int kHeadBytes = 3;
constexpr int kSampleBytes = 128;
// The UTF-8 walk starts no character in the sample's last three bytes, so a
// character it starts always lies whole inside the bytes read.
constexpr int kUntestedTail = 3;

int byte_order_mark(const uint8_t *head, size_t n)
{
    if (head[0] == 0xFF && head[1] == 0xFE)
        return CHAR_SET_UNICODE;
    if (head[0] == 0xFE && head[1] == 0xFF)
        return CHAR_SET_UNICODE_BE;
    if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        return CHAR_SET_UTF8;
    return 0;
}

// UTF-8 when the window decodes up to its end or to a zero character and held
// at least one character of two or three bytes.
bool is_utf8(uint8_t *sample, int n)
{
    const int window = n - kUntestedTail;
    int multi_byte_count = 0;
    for (int consumed = 0; consumed < window;) {
        uint16_t unicode = 0;
        const int len = Utf8ToUnicode(sample + consumed, &unicode);
        if (len == 0)
            return false;
        if (unicode == 0)
            break;
        if (len > 1)
            ++multi_byte_count;
        consumed += len;
    }
    return multi_byte_count > 0;
}

#ifdef TESLI_PLAYER_FORM

bool in(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// The player weighs the double-byte pairs: bytes 0x81-0xA0 lead or trail only
// in GB18030; a trail 0x40-0x7E after any other lead counts for Big5, and
// four of them (any one in a short sample) decide for it.
int fallback_charset(const uint8_t *sample, int n)
{
    int big5_count = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t lead = sample[i];
        if (lead < 0x80)
            continue;
        if (in(lead, 0x81, 0xA0))
            return CHAR_SET_GB18030;
        // A lead cut off by the end of the sample tells nothing.
        if (i + 1 == n)
            break;
        const uint8_t trail = sample[++i];
        if (in(trail, 0x81, 0xA0))
            return CHAR_SET_GB18030;
        if (in(trail, 0x40, 0x7E) && (n < 8 || ++big5_count == 4))
            return CHAR_SET_BIG5;
    }
    return CHAR_SET_GB18030;
}

FILE *open_text(const char *path) { return fopen_regular_file(path); }

#else

int effective_area()
{
    const int area = tavk_get_areacode();
    return area == AREA_CODE_ENGLISH ? tavk_get_sec_areacode() : area;
}

struct AreaCharset {
    int area;
    int cur;       // get_cur_charset
    int fallback;  // DetectCharSet when the sample is not UTF-8
};

// Areas not listed (simplified Chinese, India, Indonesia, unknown values)
// stand for GB18030.
constexpr AreaCharset kAreaCharsets[] = {
    {AREA_CODE_ENGLISH, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_SPAIN, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_GERMANY, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_ITALY, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_PORTUGAL, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_NETHERLANDS, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_SWEDEN, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_DENMARK, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_NORWAY, CHAR_SET_GB18030, CHAR_SET_iso_8859_1},
    {AREA_CODE_JAPAN, CHAR_SET_CP932, CHAR_SET_CP932},
    {AREA_CODE_RUSSIAN, CHAR_SET_iso_8859_5, CHAR_SET_iso_8859_5},
    {AREA_CODE_FR, CHAR_SET_iso_8859_15, CHAR_SET_iso_8859_15},
    {AREA_CODE_FINLAND, CHAR_SET_iso_8859_15, CHAR_SET_iso_8859_15},
    {AREA_CODE_KOREAN, CHAR_SET_CP949, CHAR_SET_CP949},
    {AREA_CODE_TC, CHAR_SET_BIG5, CHAR_SET_BIG5},
    {AREA_CODE_POLAND, CHAR_SET_iso_8859_2, CHAR_SET_iso_8859_2},
    {AREA_CODE_CZECH, CHAR_SET_iso_8859_2, CHAR_SET_iso_8859_2},
    {AREA_CODE_GREECE, CHAR_SET_iso_8859_7, CHAR_SET_iso_8859_7},
    {AREA_CODE_VIETNAM, CHAR_SET_Windows_1258, CHAR_SET_Windows_1258},
    {AREA_CODE_THAI, CHAR_SET_iso_8859_11, CHAR_SET_iso_8859_11},
    {AREA_CODE_TURKEY, CHAR_SET_iso_8859_9, CHAR_SET_iso_8859_9},
    {AREA_CODE_HEBREW, CHAR_SET_iso_8859_8, CHAR_SET_iso_8859_8},
    {AREA_CODE_ARABIC, CHAR_SET_iso_8859_6, CHAR_SET_iso_8859_6},
};

AreaCharset area_charset(int area)
{
    for (const AreaCharset &row : kAreaCharsets)
        if (row.area == area)
            return row;
    return {area, CHAR_SET_GB18030, CHAR_SET_GB18030};
}

int fallback_charset(const uint8_t *, int) { return area_charset(effective_area()).fallback; }

FILE *open_text(const char *path)
{
    return tesli::guarded<FILE *>(nullptr, [&] { return fopen_regular_file(path); });
}

struct AreaCodePage {
    int area;
    const char *charset;
    const char *codepage;
    int result;
};

// Poland and the Czech Republic read ISO-8859-2, whose Windows counterpart
// is code page 1250.
constexpr AreaCodePage kAreaCodePages[] = {
    {AREA_CODE_JAPAN, "cp932", "932", 0},
    {AREA_CODE_RUSSIAN, "cp1251", "1251", 0},
    {AREA_CODE_KOREAN, "cp949", "949", 0},
    {AREA_CODE_TC, "cp950", "950", 0},
    {AREA_CODE_POLAND, "cp1250", "1250", 0},
    {AREA_CODE_CZECH, "cp1250", "1250", 0},
    {AREA_CODE_INDIA, "cp936", "936", -1},
    {AREA_CODE_INDONESIA, "cp936", "936", -1},
};

AreaCodePage area_code_page(int area)
{
    for (const AreaCodePage &row : kAreaCodePages)
        if (row.area == area)
            return row;
    const bool known = area >= 0 && area < AREA_CODE_MAX;
    return {area, "cp936", "936", known ? 0 : -1};
}

#endif

// The set of a text from its first bytes (all of them when fewer).
int detect_start(const uint8_t *start, size_t size)
{
    if (size == 0)
        return 0;
    if (size == 1)
        return CHAR_SET_GB18030;
    if (const int mark = byte_order_mark(start, size < size_t(kHeadBytes) ? size : size_t(kHeadBytes)))
        return mark;
    uint8_t sample[kSampleBytes];
    const int n = size < sizeof sample ? int(size) : int(sizeof sample);
    for (int i = 0; i < n; ++i)
        sample[i] = start[i];
    return is_utf8(sample, n) ? CHAR_SET_UTF8 : fallback_charset(sample, n);
}

int detect(FILE *file)
{
    uint8_t sample[kSampleBytes];
    return detect_start(sample, std::fread(sample, 1, sizeof sample, file));
}

}  // namespace

#ifdef TESLI_PLAYER_FORM
int DetectCharSet(const char *file_path)
#else
TESLI_EXPORT int DetectCharSet(char *file_path)
#endif
{
    FILE *file = file_path ? open_text(file_path) : nullptr;
    if (!file)
        return 0;
    const int set = detect(file);
    std::fclose(file);
    return set;
}

#ifdef TESLI_PLAYER_FORM

int DetectCharSetOfText(const uint8_t *text, size_t size) { return text ? detect_start(text, size) : 0; }

int Scanner(int type, const uint8_t *text, int *len)
{
    switch (type) {
    case 0:
        return 1;
    case CHAR_SET_UNICODE:
        *len = 2;
        return text[0] | text[1] << 8;
    case CHAR_SET_UNICODE_BE:
        *len = 2;
        return text[0] << 8 | text[1];
    case CHAR_SET_UTF8: {
        // Utf8ToUnicode only reads, and stops at the first byte that does not
        // continue the sequence.
        uint16_t unicode = 0;
        const int n = Utf8ToUnicode(const_cast<uint8_t *>(text), &unicode);
        if (n == 0)
            return 0xFFFF;
        *len = n;
        return unicode;
    }
    case CHAR_SET_GB18030:
    case CHAR_SET_BIG5: {
        const uint8_t lead = text[0];
        if (lead <= 0x80) {
            *len = 1;
            return lead;
        }
        const bool big5 = type == CHAR_SET_BIG5;
        if (!in(lead, big5 ? 0xA1 : 0x81, 0xFE))
            return 0xFFFF;
        const uint8_t trail = text[1];
        if (!in(trail, 0x40, 0x7E) && !in(trail, big5 ? 0xA1 : 0x80, 0xFE))
            return 0xFFFF;
        *len = 2;
        const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        return big5 ? Big5ToUnicode(code) : Gb18030ToUnicode(code);
    }
    default:
        return 0;
    }
}

#else

TESLI_EXPORT int get_cur_charset(void) { return area_charset(effective_area()).cur; }

TESLI_EXPORT int tavk_get_cur_charset(char *charset, char *codepage)
{
    if (!charset || !codepage)
        return -1;
    const AreaCodePage page = area_code_page(effective_area());
    std::snprintf(charset, 7, "%s", page.charset);
    std::snprintf(codepage, 5, "%s", page.codepage);
    return page.result;
}

#endif
