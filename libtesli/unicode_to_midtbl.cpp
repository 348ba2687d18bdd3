// Arabic letters to their medial presentation forms.
#include "tesli/converts.h"

#include "code_search.h"

TESLI_EXPORT uint16_t UnicodeToMid(uint16_t unicode)
{
    return tesli::search_pairs(unicode_mid_tbl, sizeof unicode_mid_tbl / sizeof *unicode_mid_tbl,
                               0, unicode, unicode);
}
