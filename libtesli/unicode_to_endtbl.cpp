// Arabic letters to their final presentation forms.
#include "tesli/converts.h"

#include "code_search.h"

TESLI_EXPORT uint16_t UnicodeToEnd(uint16_t unicode)
{
    return tesli::search_pairs(unicode_end_tbl, sizeof unicode_end_tbl / sizeof *unicode_end_tbl,
                               0, unicode, unicode);
}
