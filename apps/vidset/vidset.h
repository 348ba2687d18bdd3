// The video player's settings: a page of two rows, the display mode and
// whether playback resumes, kept in /usr/etc/mplayer/vidset.conf, which the
// video player reads. The page is laid out for 480 x 272 and placed on the
// framebuffer's real size.
#pragma once

#include "kernel_records.h"
#include "kvconfig.h"

#include <SDL.h>

constexpr int MENU_ROWS = 2;
constexpr int TEXT_LANGUAGES = 3;  // Chinese, English, Russian
constexpr int VALUE_SLOTS = 3;

// Directions handed to a row's value handler.
constexpr int DIRECTION_PREVIOUS = 17;
constexpr int DIRECTION_NEXT = 34;

struct SetMenuItem {
    char mode_str[TEXT_LANGUAGES][VALUE_SLOTS][128];  // value texts, UTF-8
    int unused[2];
    const char *name[TEXT_LANGUAGES];
    int (*handler)(int direction);
    int cur_set;  // the chosen value
};

extern SetMenuItem menu_items[MENU_ROWS];
extern config_file_struct cf;
extern fb_fix_screeninfo FixedInfo;
extern fb_var_screeninfo OrigVarInfo;
extern double scale_x, scale_y;
extern int text_language;

// The language of the launcher's first line (0 to 4), 1 when the file cannot
// be opened or names no language; the checksum is not looked at.
int read_language(const char *path);
// The configuration file into `cf` and the rows; creates the file (and the
// defaults) when there is none. Ends the program when it cannot be created.
void load_settings();
// /dev/fb0 and its screen information; ends the program with status 1 when
// either cannot be had or the visual is not true or direct colour.
void open_framebuffer();
void draw_settings_menu(int focus, SDL_Surface *target);
int display_mode_handler(int direction);
int continue_handler(int direction);

// The program's three stages: start-up to the first page (0; a failure
// ends the program), the key loop until the user leaves, and the save and
// shut-down (its exit status).
int vidset_start();
void vidset_key_loop();
int vidset_exit();
// The whole program; its exit status.
int vidset_main();
