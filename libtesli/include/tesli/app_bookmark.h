/* The reader's bookmarks: one file per book file name,
 * "/boot/local/apps/read/bookmark/<name>.bmark", holding a bookmark_t and its
 * checksum. Every change rewrites the file whole and safely; a file that
 * fails its checksum is discarded. */
#ifndef TESLI_APP_BOOKMARK_H
#define TESLI_APP_BOOKMARK_H

#include <stdint.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BOOKMARK_SLOTS 5
#define BOOKMARK_CHARS 128

/* Stored as it stands: 1364 bytes, little-endian, no padding. */
typedef struct bookmark {
    int32_t type;
    int32_t zoom;
    int32_t landscape;
    int32_t reflow;
    int32_t last_page;
    int32_t num;                        /* slots in use */
    int32_t zoom_level[BOOKMARK_SLOTS]; /* -1: slot free */
    int32_t rotate[BOOKMARK_SLOTS];     /* -1: slot free */
    int32_t page[BOOKMARK_SLOTS];       /* -1: slot free */
    uint16_t content[BOOKMARK_SLOTS][BOOKMARK_CHARS]; /* UCS-2 text at the bookmark */
} bookmark_t;

/* Deletes the files in "/usr/local/etc/bookmark/" when the file system of
 * "/usr/local/etc" has less than 2 MB free. */
TESLI_EXPORT void sys_check_bmk_mm(void);
/* A book without a file gets a fresh record of `type`, also in *bm; an
 * existing file is left alone, and so is *bm. */
TESLI_EXPORT void app_create_bookmark(unsigned char *path, int type, bookmark_t *bm);
/* 1 with the book's record in *info; 0 (and *info zero) without a valid file. */
TESLI_EXPORT int app_get_bookmark(unsigned char *path, bookmark_t *info);
/* Stores slot idx (0-4); nchar is cut to 128 characters. */
TESLI_EXPORT void app_add_bookmark(unsigned char *path, int idx, int type, int level, int rotate, int page, unsigned short *text, int nchar);
TESLI_EXPORT void app_del_bookmark(unsigned char *path, int idx);
/* Stores the last reading state, creating the file when there is none. */
TESLI_EXPORT void app_update_lastbook(unsigned char *path, int type, int zoom, int landscape, int reflow, int page);

#ifdef __cplusplus
}
#endif

#endif
