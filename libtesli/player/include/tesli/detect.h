/* Guessing the character set of a text file from its first bytes, the audio
 * player's form: the fallback weighs the sample's double-byte pairs to choose
 * between GB18030 and Big5, and Scanner decodes the detected text. */
#ifndef TESLI_PLAYER_DETECT_H
#define TESLI_PLAYER_DETECT_H

#include <stddef.h>
#include <stdint.h>

#include "tesli/detect_core.h"

#ifdef __cplusplus
extern "C" {
#endif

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

/* Why scan_line stopped. */
enum {
    SCAN_END = 0,         /* the bytes ran out */
    SCAN_NEWLINE = 1,     /* after a "\n" */
    SCAN_UNDECODABLE = 2, /* after an undecodable sequence */
    SCAN_FULL = 3         /* `room` characters stored */
};

/* Decodes the characters of the set `type` from the `size` bytes at `text`
 * into `line`, each as Scanner gives it, until a "\n", a value of 0xFFFF, or
 * `room` characters stored, or until the bytes run out. The "\n" and the
 * 0xFFFF are taken but not stored; an invalid sequence takes one byte, as
 * does a UTF-16 unit cut off by the end of the bytes. Stores the number of
 * characters in *count and of the bytes taken in *used, and returns why it
 * stopped. Scanner's contract holds: a zero byte after the text. */
int scan_line(int type, const uint8_t *text, size_t size, uint16_t *line, int room, int *count,
              size_t *used);

#ifdef __cplusplus
}
#endif

#endif
