/* The area the device is set to. The library's converters and its charset
 * detection take the local encoding from it. */
#ifndef TESLI_AREACODE_H
#define TESLI_AREACODE_H

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    AREA_CODE_ENGLISH = 0,
    AREA_CODE_SC = 1, /* simplified Chinese */
    AREA_CODE_JAPAN = 2,
    AREA_CODE_RUSSIAN = 3,
    AREA_CODE_SPAIN = 4,
    AREA_CODE_FR = 5,
    AREA_CODE_KOREAN = 6,
    AREA_CODE_TC = 7, /* traditional Chinese */
    AREA_CODE_GERMANY = 8,
    AREA_CODE_ITALY = 9,
    AREA_CODE_PORTUGAL = 10,
    AREA_CODE_NETHERLANDS = 11,
    AREA_CODE_SWEDEN = 12,
    AREA_CODE_DENMARK = 13,
    AREA_CODE_NORWAY = 14,
    AREA_CODE_POLAND = 15,
    AREA_CODE_GREECE = 16,
    AREA_CODE_FINLAND = 17,
    AREA_CODE_INDIA = 18,
    AREA_CODE_VIETNAM = 19,
    AREA_CODE_INDONESIA = 20,
    AREA_CODE_THAI = 21,
    AREA_CODE_CZECH = 22,
    AREA_CODE_TURKEY = 23,
    AREA_CODE_HEBREW = 24,
    AREA_CODE_ARABIC = 25,
    AREA_CODE_MAX = 26 /* the number of areas, not an area */
};

/* The primary area (AREA_CODE_ENGLISH until set) and the secondary one
 * (AREA_CODE_SC until set), which stands in whenever the primary is
 * AREA_CODE_ENGLISH. Neither value is checked. */
TESLI_EXPORT int tavk_get_areacode(void);
TESLI_EXPORT int tavk_get_sec_areacode(void);
TESLI_EXPORT void tavk_set_areacode(int pri, int sec);

#ifdef __cplusplus
}
#endif

#endif
