/* Legacy text encodings, the audio player's reduced form: the functions of
 * "tesli/converts_core.h" over the Big5 and GB18030 two-byte tables only,
 * loaded all at once from the program's table folder, and a bounded UTF-8
 * encoder. */
#ifndef TESLI_PLAYER_CONVERTS_H
#define TESLI_PLAYER_CONVERTS_H

#include <stdint.h>

#include "tesli/converts_core.h"

#ifdef __cplusplus
extern "C" {
#endif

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

/* As UnicodeToUtf8, but stops before a character once `len` bytes or more
 * are written: `buf` must hold len + 3 bytes. */
int unicode_to_utf8(uint16_t *src, char *buf, int len);

#ifdef __cplusplus
}
#endif

#endif
