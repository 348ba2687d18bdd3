// The music settings program: a one-entry menu whose sub-menu chooses the
// play mode that the music player uses. The choice reaches the player through
// the attributes file, written once when the program ends.
#pragma once

#include <SDL.h>

// SDL, the 480 x 272 x 16 display, the screen cache and SDL_ttf.
// 0, or 1 when the display cannot be had.
int set_video_init();
// Attributes, launcher settings, key-click volume, battery, backlight, key
// sounds and the menu's pictures and texts. The result of ap_init_attr.
int set_modules_init();
// The key-click volume step from the launcher's volume, applied at once.
void volume_init();
int get_ap_vol();
void ap_ui_init();
void ap_ui_deinit();

// The two menu loops; each returns when the user leaves it. A quit event
// (the window's close button, SIGTERM from a shutdown) ends the whole program,
// with its save: the sub-menu then returns true.
void set_main_menu();
bool set_playmode_menu();
void draw_ap_set_menu(SDL_Surface *target, int entry);
void draw_playmode_submenu(SDL_Surface *target, int cursor);

// Writes the attributes and frees everything; the last step of the program.
void set_deinit_all();

// The whole program; its exit status.
int tunova_set_main(int argc, char **argv);
