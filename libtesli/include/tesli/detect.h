/* Guessing the character set of a text file from its first bytes.
 *
 * Two forms are built from one source: the library's (exported; the fallback
 * is the set of the device's area) and the audio player's (compiled with
 * TESLI_PLAYER_FORM; the fallback weighs the sample's double-byte pairs to
 * choose between GB18030 and Big5, and Scanner decodes detected text). */
#ifndef TESLI_DETECT_H
#define TESLI_DETECT_H

#include <stddef.h>
#include <stdint.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Character sets; 0 means that nothing could be detected. */
enum {
    CHAR_SET_UNICODE = 1,     /* UTF-16, little-endian */
    CHAR_SET_UNICODE_BE = 2,  /* UTF-16, big-endian */
    CHAR_SET_UTF8 = 3,
    CHAR_SET_GB18030 = 4,
    CHAR_SET_BIG5 = 5,
    CHAR_SET_CP949 = 6,
    CHAR_SET_CP932 = 7,
    CHAR_SET_iso_8859_1 = 8,
    CHAR_SET_iso_8859_2 = 9,
    CHAR_SET_iso_8859_5 = 10,
    CHAR_SET_iso_8859_6 = 11,
    CHAR_SET_iso_8859_7 = 12,
    CHAR_SET_iso_8859_8 = 13,
    CHAR_SET_iso_8859_9 = 14,
    CHAR_SET_iso_8859_11 = 15,
    CHAR_SET_iso_8859_15 = 16,
    CHAR_SET_Windows_1258 = 17,
    CHAR_SET_AUTO = 18        /* a setting: detect the set; never returned */
};

#ifdef TESLI_PLAYER_FORM

/* The detected set (1-5), or 0 when the file cannot be opened or is empty.
 * Absolute paths are the device's (they lie under the board root on the
 * host). */
int DetectCharSet(const char *file_path);
/* The same for a text already read: its first `size` bytes (the whole file,
 * or as much of its start as was read). */
int DetectCharSetOfText(const uint8_t *text, size_t size);

/* Decodes the one character at `text` in the set `type` (1-5): stores its
 * length in bytes in *len and returns its Unicode value, or 0xFFFF for an
 * invalid sequence (then *len is left alone; step on by one byte). Type 0
 * returns 1 and types from 6 up return 0, *len left alone.
 *
 * Caller's contract: Scanner takes no length, so keep a zero byte after the
 * text and call it only at positions before that zero. It never reads past
 * the zero then: a UTF-16 unit takes the one byte after the position, and the
 * other sets stop at the first byte that cannot go on with a sequence, which
 * a zero byte never does. */
int Scanner(int type, const uint8_t *text, int *len);

#else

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

#endif

#ifdef __cplusplus
}
#endif

#endif
