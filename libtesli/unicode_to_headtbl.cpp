// Arabic letters to their initial presentation forms.
#include "tesli/converts.h"

#include "code_search.h"

TESLI_EXPORT uint16_t UnicodeToHead(uint16_t unicode)
{
    return tesli::search_pairs(unicode_head_tbl, sizeof unicode_head_tbl / sizeof *unicode_head_tbl,
                               0, unicode, unicode);
}
