/* Legacy text encodings to UCS-2 (one 16-bit unit per character, Basic
 * Multilingual Plane only), UCS-2 to and from UTF-8, and the reverse lookups
 * to Big5 and GB18030: the functions that both forms of the converters have,
 * the library's ("tesli/converts.h") and the audio player's reduced one.
 *
 * The large double-byte mappings are code-table files loaded on demand by
 * convert_init; a lookup whose table is not loaded answers 0. Buffers belong
 * to the caller; source strings end with a zero byte.
 *
 * String converters take (src, dest, dest_len): one character at a time is
 * stored in dest until a stored 0 (the source's zero byte, or a character
 * that a lookup could not map) or until dest_len units are written; no zero
 * is added when dest fills up. They never read beyond the source's zero byte.
 * "count" is the index of the stored 0, or dest_len when dest filled up;
 * "count+1" converters return one more. A dest_len of 0 or less writes
 * nothing and gives 0 or 1. */
#ifndef TESLI_CONVERTS_CORE_H
#define TESLI_CONVERTS_CORE_H

#include <stdint.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Frees every loaded table. */
TESLI_EXPORT void convert_uninit(void);

/* ---- Single characters (0: not mapped, or the table is not loaded) ---- */

TESLI_EXPORT uint16_t Big5ToUnicode(uint16_t big5);
TESLI_EXPORT uint16_t UnicodeToBig5(uint16_t unicode);
TESLI_EXPORT uint16_t Gb18030ToUnicode(uint16_t gb18030);
TESLI_EXPORT uint16_t UnicodeToGb18030(uint16_t unicode);

/* ---- Strings (see the top of this file) ---- */

/* count+1 in the library; count in the player's form. */
TESLI_EXPORT int big5_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_Big5ToUnicode(uint8_t *src, uint16_t *dest, int dest_len);  /* count+1 */
/* Two-byte codes only. */
TESLI_EXPORT int str_gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len); /* count+1 */
/* Two- and four-byte codes (the player's form stores a space for a four-byte one). */
TESLI_EXPORT int gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len); /* count */
/* An invalid sequence becomes U+007F and takes one byte. */
TESLI_EXPORT int utf8_to_unicode(uint8_t *src, uint16_t *dest, int dest_len); /* count */
/* Also counts the invalid sequences in *perr_count. */
TESLI_EXPORT int utf8_to_unicode2(uint8_t *src, uint16_t *dest, int dest_len,
                                  int *perr_count); /* count+1 */

/* ---- UTF-8 ---- */

/* Encodes the zero-ended `src`, adds a zero byte and returns the number of
 * bytes before it; `putf8` must hold 3 bytes per unit plus 1. */
TESLI_EXPORT int UnicodeToUtf8(uint16_t *src, uint8_t *putf8);
/* Decodes the character at `src` into *punicode and returns its length
 * (1-3), or 0 for an invalid sequence (*punicode untouched). Reads no byte
 * after one that cannot continue the sequence. */
TESLI_EXPORT int Utf8ToUnicode(uint8_t *src, uint16_t *punicode);

#ifdef __cplusplus
}
#endif

#endif
