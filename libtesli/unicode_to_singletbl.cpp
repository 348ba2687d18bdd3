// Arabic letters to their isolated presentation forms.
#include "tesli/converts.h"

#include "code_search.h"

TESLI_EXPORT uint16_t UnicodeToSingle(uint16_t unicode)
{
    return tesli::search_pairs(unicode_single_tbl, sizeof unicode_single_tbl / sizeof *unicode_single_tbl,
                               0, unicode, unicode);
}
