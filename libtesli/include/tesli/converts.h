/* Legacy text encodings to UCS-2 (one 16-bit unit per character, Basic
 * Multilingual Plane only), UCS-2 to and from UTF-8, and the reverse lookups
 * to Big5, GB18030 and the Arabic presentation forms.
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
 * nothing and gives 0 or 1.
 *
 * Two forms are built from one source: the library's, and the audio player's
 * (TESLI_PLAYER_FORM: Big5 and GB18030 two-byte tables only, loaded by a
 * convert_init without argument). */
#ifndef TESLI_CONVERTS_H
#define TESLI_CONVERTS_H

#include <stdint.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Table loading ---- */

#ifdef TESLI_PLAYER_FORM
/* Loads the four tables afresh from the program's table folder
 * ("/usr/local/apps/tunova/table/" unless the program has chosen another).
 * Returns 1, or 0 when a file could be read only in part. */
int convert_init(void);
/* As convert_init, the two tables to Unicode only (Big5 and GB18030), which
 * is all that decoding text needs; the reverse lookups then answer 0. */
int convert_init_decoding(void);
/* The folder the next loads read, ending in '/' ("./table/" in tunova_set);
 * null, and every program_select, go back to the player's own. The string
 * is kept, not copied. */
void convert_set_table_dir(const char *dir);
#else
/* Loads the tables whose bits are set in `param` from "../share/" and frees
 * those whose bits are clear:
 *   0x001 Big5 -> Unicode       0x002 Unicode -> Big5
 *   0x004 GB18030 -> Unicode    0x008 Unicode -> GB18030
 *   0x010 GB18030 four-byte     0x080 CP949       0x100 CP932
 *   0x200 ISO-8859-2            0x400 ISO-8859-5  0x800 Windows-1258
 * Returns 1, or 0 when a file could be read only in part (the tables after
 * it are then left as they were). */
TESLI_EXPORT int convert_init(uint32_t param);
/* convert_init with the tables of the effective area. */
TESLI_EXPORT int convert_init_local(void);
#endif
/* Frees every loaded table. */
TESLI_EXPORT void convert_uninit(void);

/* ---- Single characters (0: not mapped, or the table is not loaded) ---- */

TESLI_EXPORT uint16_t Big5ToUnicode(uint16_t big5);
TESLI_EXPORT uint16_t UnicodeToBig5(uint16_t unicode);
TESLI_EXPORT uint16_t Gb18030ToUnicode(uint16_t gb18030);
TESLI_EXPORT uint16_t UnicodeToGb18030(uint16_t unicode);

#ifndef TESLI_PLAYER_FORM
/* Four-byte codes with the first byte most significant. */
TESLI_EXPORT uint16_t Gb18030ToUnicodeDword(uint32_t gb18030);
TESLI_EXPORT uint32_t UnicodeToGb18030Dword(uint16_t unicode);
TESLI_EXPORT uint16_t Cp949ToUnicode(uint16_t cp949);
TESLI_EXPORT uint16_t Cp932ToUnicode(uint16_t cp932);
TESLI_EXPORT uint16_t KscToUnicode(uint16_t ksc);
TESLI_EXPORT uint16_t UnicodeToKsc(uint16_t unicode);

/* Arabic letter to its isolated, final, initial or medial presentation form;
 * a character without one is returned as it is. */
TESLI_EXPORT uint16_t UnicodeToSingle(uint16_t unicode);
TESLI_EXPORT uint16_t UnicodeToEnd(uint16_t unicode);
TESLI_EXPORT uint16_t UnicodeToHead(uint16_t unicode);
TESLI_EXPORT uint16_t UnicodeToMid(uint16_t unicode);

/* ---- Single bytes: the Unicode value of the byte at `src` ---- */

TESLI_EXPORT uint16_t Iso_8859_1_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_2_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_5_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_6_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_7_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_8_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_9_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_11_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Iso_8859_15_to_unicode(uint8_t *src);
TESLI_EXPORT uint16_t Windows_1258_to_unicode(uint8_t *src);
#endif

/* ---- Strings (see the top of this file) ---- */

/* count+1; count in the player form. */
TESLI_EXPORT int big5_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_Big5ToUnicode(uint8_t *src, uint16_t *dest, int dest_len);  /* count+1 */
/* Two-byte codes only. */
TESLI_EXPORT int str_gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len); /* count+1 */
/* Two- and four-byte codes (the player form stores a space for a four-byte one). */
TESLI_EXPORT int gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len); /* count */
/* An invalid sequence becomes U+007F and takes one byte. */
TESLI_EXPORT int utf8_to_unicode(uint8_t *src, uint16_t *dest, int dest_len); /* count */
/* Also counts the invalid sequences in *perr_count. */
TESLI_EXPORT int utf8_to_unicode2(uint8_t *src, uint16_t *dest, int dest_len,
                                  int *perr_count); /* count+1 */

#ifndef TESLI_PLAYER_FORM
/* All count+1. */
TESLI_EXPORT int ksc_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_Cp949_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_Cp932_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_koi8r_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_windows_1251_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_1_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_2_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_5_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_6_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_7_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_8_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_9_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_11_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_iso_8859_15_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);
TESLI_EXPORT int str_Windows_1258_to_unicode(uint8_t *src, uint16_t *dest, int dest_len);

/* Text in the encoding of the effective area, with that area's converter;
 * returns the converter's result. */
TESLI_EXPORT int local_to_unicode(unsigned char *local, uint16_t *uni, int uni_len);
#endif

/* ---- UTF-8 ---- */

/* Encodes the zero-ended `src`, adds a zero byte and returns the number of
 * bytes before it; `putf8` must hold 3 bytes per unit plus 1. */
TESLI_EXPORT int UnicodeToUtf8(uint16_t *src, uint8_t *putf8);
/* Decodes the character at `src` into *punicode and returns its length
 * (1-3), or 0 for an invalid sequence (*punicode untouched). Reads no byte
 * after one that cannot continue the sequence. */
TESLI_EXPORT int Utf8ToUnicode(uint8_t *src, uint16_t *punicode);

#ifdef TESLI_PLAYER_FORM
/* As UnicodeToUtf8, but stops before a character once `len` bytes or more
 * are written: `buf` must hold len + 3 bytes. */
int unicode_to_utf8(uint16_t *src, char *buf, int len);
#endif

/* ---- Tables compiled into the library ---- */

#ifndef TESLI_PLAYER_FORM
/* (byte, Unicode) of the KOI8-R bytes 0xC0-0xFF. */
TESLI_EXPORT extern const uint16_t koi8r_unicode_tbl[64][2];
/* Unicode of the Windows-1251 bytes 0x80-0xFF. */
TESLI_EXPORT extern const uint16_t windows1251_unicode_tbl[128];
/* (Arabic letter, presentation form), ascending by letter. */
TESLI_EXPORT extern const uint16_t unicode_single_tbl[75][2];
TESLI_EXPORT extern const uint16_t unicode_end_tbl[73][2];
TESLI_EXPORT extern const uint16_t unicode_head_tbl[45][2];
TESLI_EXPORT extern const uint16_t unicode_mid_tbl[45][2];
#endif

#ifdef __cplusplus
}
#endif

#endif
