/* Legacy text encodings, the library's full form: the functions of
 * "tesli/converts_core.h", the table loading by bits and by area, and the
 * converters of every encoding the library reads. */
#ifndef TESLI_CONVERTS_H
#define TESLI_CONVERTS_H

#include <stdint.h>

#include "tesli/converts_core.h"
#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Table loading ---- */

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

/* ---- Single characters (0: not mapped, or the table is not loaded) ---- */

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

/* ---- Strings (see "tesli/converts_core.h"), all count+1 ---- */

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

/* ---- Tables compiled into the library ---- */

/* (byte, Unicode) of the KOI8-R bytes 0xC0-0xFF. */
TESLI_EXPORT extern const uint16_t koi8r_unicode_tbl[64][2];
/* Unicode of the Windows-1251 bytes 0x80-0xFF. */
TESLI_EXPORT extern const uint16_t windows1251_unicode_tbl[128];
/* (Arabic letter, presentation form), ascending by letter. */
TESLI_EXPORT extern const uint16_t unicode_single_tbl[75][2];
TESLI_EXPORT extern const uint16_t unicode_end_tbl[73][2];
TESLI_EXPORT extern const uint16_t unicode_head_tbl[45][2];
TESLI_EXPORT extern const uint16_t unicode_mid_tbl[45][2];

#ifdef __cplusplus
}
#endif

#endif
