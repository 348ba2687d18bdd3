// The launcher's settings and the interface language.
#pragma once

#include <SDL.h>

enum {
    LANG_CHINESE = 0,
    LANG_ENGLISH = 1,
    LANG_JAPANESE = 2,
    LANG_SPANISH = 3,
    LANG_RUSSIAN = 4,
};

void sys_init();
const char *get_sys_background_dir();
const char *get_sys_sound_dir();
int get_sys_bklight();
int get_sys_bklight_time();  // milliseconds
int get_sys_volume();
SDL_Color *get_sys_text_color();
int get_sys_language();
SDL_Color *parse_color_string(const char *text);
