/* Guessing the character set of a text file from its first bytes, the
 * library's form: the fallback is the set of the device's area. */
#ifndef TESLI_DETECT_H
#define TESLI_DETECT_H

#include "tesli/detect_core.h"
#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The detected set (1-17), or 0 when the file cannot be opened or is empty.
 * The path is the host's own and is opened as it stands. */
TESLI_EXPORT int DetectCharSet(char *file_path);

/* The set that the effective area implies. */
TESLI_EXPORT int get_cur_charset(void);

/* Writes the Windows code-page name of the effective area into `charset`
 * (at most 7 bytes with the zero) and its number into `codepage` (at most 5);
 * returns 0, or -1 for an area without a code page of its own (the names of
 * code page 936 are written then) or a null pointer (nothing written). */
TESLI_EXPORT int tavk_get_cur_charset(char *charset, char *codepage);

#ifdef __cplusplus
}
#endif

#endif
