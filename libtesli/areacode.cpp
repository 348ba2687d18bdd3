// The area the host program has set the device to.
#include "tesli/areacode.h"

namespace {
int g_areacode = AREA_CODE_ENGLISH;
int g_sec_areacode = AREA_CODE_SC;
}  // namespace

TESLI_EXPORT int tavk_get_areacode(void) { return g_areacode; }

TESLI_EXPORT int tavk_get_sec_areacode(void) { return g_sec_areacode; }

TESLI_EXPORT void tavk_set_areacode(int pri, int sec)
{
    g_areacode = pri;
    g_sec_areacode = sec;
}
