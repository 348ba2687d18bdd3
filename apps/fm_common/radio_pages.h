// What the pages of both radio programs share: the menu pictures, the
// battery reading they show, and the frame of a menu page (background, list
// frame, battery gauge, focus bar and title).
#pragma once

#include "battery_tick.h"
#include "sound_screen.h"

#include <SDL.h>

#include <atomic>
#include <functional>

// The folder of the radio's pictures.
extern const char *const FM_RESOURCE_DIR;  // "/usr/local/apps/fm/resource/fm/"

extern SDL_Surface *background;
extern SDL_Surface *list_background;
extern SDL_Surface *focus_background;
extern SDL_Surface *bat_free, *bat_full, *bat_change;

// The last battery reading; the radio's search thread draws it while the
// main thread renews it.
extern std::atomic<int> bat_value;
extern int lang_value;
// The focused row of the program's main page.
extern int menu_focus;
extern SDL_Color *text_color;

constexpr int MENU_ROW_HEIGHT = 27;
constexpr int BATTERY_X = 440, BATTERY_Y = 5;
constexpr int KEY_REPEAT_DELAY_MS = 500, KEY_REPEAT_INTERVAL_MS = 30;

// The menu title shared by both programs ("Radio"), by language.
extern const char *const radio_title_text[5];

// A picture of FM_RESOURCE_DIR, loaded with alpha.
SDL_Surface *fm_load_picture(const char *name);
// The background: `first` when it is given and loads, else the launcher's
// background, else the launcher's wallpaper; then the menu pictures.
void fm_load_menu_pictures(const char *first);
void fm_free_menu_pictures();
void fm_free_picture(SDL_Surface *&picture);

// The text of the current language from a table of five.
const char *fm_text(const char *const table[5]);

// Background, list frame, battery gauge, the focus bar on `focus_row` (none
// when negative) and the title at the top.
void fm_draw_menu_frame(int focus_row, const char *title);
// A row's text at x 0, row 0 being the first under the title.
void fm_draw_menu_row(int row, const char *text);
void fm_draw_battery();
// The battery tick of a page's loop: once `tick` has passed, bat_value is
// read again and `redraw` (when given) shows it. True on a tick.
bool fm_battery_tick(BatteryTick &tick, const std::function<void()> &redraw);

// What a pass of a page's key loop gives besides a key symbol.
constexpr int KEY_NONE = 0;
constexpr int KEY_QUIT = -1;

// The main page's loop of both programs: up and down move the focus round
// the page's `rows` rows (with the focus click when `clicks`), the select
// key opens the focused row's page (`open`, which says whether the program
// goes on), the back key or a quit leaves. `next_key` runs one pass of the
// program's key loop; `draw` shows the page with the focus on a row.
template <class NextKey, class Open>
void fm_main_page_loop(int rows, bool clicks, NextKey next_key, Open open, void (*draw)(int focus))
{
    for (;;) {
        int key = next_key();
        switch (key) {
        case SDLK_UP:
        case SDLK_DOWN:
            if (clicks)
                sound_out(1);
            menu_focus = (menu_focus + (key == SDLK_DOWN ? 1 : rows - 1)) % rows;
            draw(menu_focus);
            break;
        case SDLK_LCTRL:
            if (clicks)
                sound_out(2);
            if (!open(menu_focus))
                return;
            draw(menu_focus);
            break;
        case SDLK_LALT:
        case KEY_QUIT:
            return;
        default:
            break;
        }
    }
}
