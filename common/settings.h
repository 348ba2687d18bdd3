// The launcher's settings and the interface language.
#pragma once

#include <SDL.h>

#include <cstddef>

enum {
    LANG_CHINESE = 0,
    LANG_ENGLISH = 1,
    LANG_JAPANESE = 2,
    LANG_SPANISH = 3,
    LANG_RUSSIAN = 4,
};

// The settings taken from the launcher's file, filled by sys_init.
extern char bk_dir[256];
extern char sound_dir[256];
extern int sys_bklight_level;
extern int sys_bklight_time;  // seconds; 0 or less: never dim
extern int sys_vol;
extern SDL_Color *sys_text_color;  // null: not set

// Theme words of the first line of the launcher's file, by language number.
extern const char language_str[5][64];

void sys_init();
const char *get_sys_background_dir();
const char *get_sys_sound_dir();
int get_sys_bklight();
int get_sys_bklight_time();  // milliseconds
int get_sys_volume();
SDL_Color *get_sys_text_color();
int get_sys_language();
SDL_Color *parse_color_string(const char *text);

// The parsers behind sys_init and get_sys_language, on text in memory.
// sys_parse_settings applies every setting line of `text` to the fields
// above; sys_parse_language gives the language of a file that begins with
// `text` (at most its first 128 bytes are looked at).
void sys_parse_settings(const char *text, size_t len);
int sys_parse_language(const char *text, size_t len);
// The language whose theme word the first line of `text` holds, or -1.
int sys_theme_language(const char *text, size_t len);
// The language whose theme word the first line of file `path` holds (at
// most its first 128 bytes are read), unchecked; `fallback` when the file
// cannot be read or names none. get_sys_language is this after the file's
// checksum, with Chinese to fall back on.
int sys_file_language(const char *path, int fallback);
