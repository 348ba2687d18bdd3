// Character-set detection, the library's form: the fallback is the set of
// the device's area, and the area also tells its character set and Windows
// code page.
#include "tesli/detect.h"

#include "detect_core_internal.h"
#include "guard.h"
#include "regular_file.h"
#include "tesli/areacode.h"

#include <cstdio>

namespace tesli::detect {

namespace {

// Both the charset and the code page lookups key on this value, so they agree on the area. With
// the defaults (primary English, secondary simplified Chinese) it gives AREA_CODE_SC; the
// AREA_CODE_ENGLISH row below is reached only when both settings are English.
int effective_area()
{
    const int area = tavk_get_areacode();
    return area == AREA_CODE_ENGLISH ? tavk_get_sec_areacode() : area;
}

// The two sets differ only in the rows that fall back to ISO-8859-1: for Spain get_cur_charset
// gives GB18030, while a file that is not UTF-8 is taken as ISO-8859-1.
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

// Returns by value, since the row for an unlisted area is built on the spot; the lookup therefore
// always has an answer, even for an area out of range.
AreaCharset area_charset(int area)
{
    for (const AreaCharset &row : kAreaCharsets)
        if (row.area == area)
            return row;
    return {area, CHAR_SET_GB18030, CHAR_SET_GB18030};
}

struct AreaCodePage {
    int area;
    const char *charset;
    const char *codepage;
    // Becomes the return value of tavk_get_cur_charset; a row with -1 still supplies both strings.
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
    // India and Indonesia never get here, as their own rows carry the -1. Of the rest, Spain (4)
    // gives cp936 with 0, while 26 or a negative area gives cp936 with -1.
    const bool known = area >= 0 && area < AREA_CODE_MAX;
    return {area, "cp936", "936", known ? 0 : -1};
}

// The sample is ignored: the guess rests on the area alone, and the parameters are there to fit
// Fallback.
int fallback_charset(const uint8_t *, int) { return area_charset(effective_area()).fallback; }

}  // namespace

}  // namespace tesli::detect

using namespace tesli::detect;

TESLI_EXPORT int DetectCharSet(char *file_path)
{
    if (!file_path)
        return 0;
    // An exception while opening becomes a null file, for which detect_file gives 0, the same
    // answer as for a null path. detect_file also closes the file.
    return detect_file(tesli::guarded<FILE *>(nullptr, [&] { return fopen_regular_file(file_path); }),
                       fallback_charset);
}

TESLI_EXPORT int get_cur_charset(void) { return area_charset(effective_area()).cur; }

TESLI_EXPORT int tavk_get_cur_charset(char *charset, char *codepage)
{
    if (!charset || !codepage)
        return -1;
    const AreaCodePage page = area_code_page(effective_area());
    // The bounds fit the longest entries with their terminating zero: "cp1251" takes 7 bytes and
    // "1251" takes 5. A longer table entry would be cut, and callers must provide buffers of these
    // sizes.
    std::snprintf(charset, 7, "%s", page.charset);
    std::snprintf(codepage, 5, "%s", page.codepage);
    return page.result;
}

