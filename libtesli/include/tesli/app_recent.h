/* The five books opened last, most recent first, in
 * "/usr/local/etc/recent.dat": a recent_t and its checksum. */
#ifndef TESLI_APP_RECENT_H
#define TESLI_APP_RECENT_H

#include <stdint.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RECENT_BOOKS 5
#define RECENT_PATH_LEN 256

/* Stored as it stands: 1284 bytes. A path of 256 bytes has no zero. */
typedef struct recent {
    int32_t book_num;
    char path[RECENT_BOOKS][RECENT_PATH_LEN];
} recent_t;

/* The stored list, or an empty one (a damaged file is rewritten empty). */
TESLI_EXPORT void app_get_recent(recent_t *info);
/* Puts path first (paths compared and kept to 256 bytes). */
TESLI_EXPORT void app_update_recent(unsigned char *path);
TESLI_EXPORT void app_override_recent(recent_t *info);

#ifdef __cplusplus
}
#endif

#endif
