#include "radio_pages.h"

#include "battery_volume.h"
#include "settings.h"
#include "sound_screen.h"

#include <string>

const char *const FM_RESOURCE_DIR = "/usr/local/apps/fm/resource/fm/";

SDL_Surface *background = nullptr;
SDL_Surface *list_background = nullptr;
SDL_Surface *focus_background = nullptr;
SDL_Surface *bat_free = nullptr, *bat_full = nullptr, *bat_change = nullptr;

std::atomic<int> bat_value{0};
int lang_value = 0;
int menu_focus = 0;
SDL_Color *text_color = nullptr;

const char *const radio_title_text[5] = {"收音机", "Radio", "ラジオ", "Radio de", "Радио"};

namespace {
const char *const WALLPAPER = "/usr/local/dmenu/wallpapers/wallp.png";
}

SDL_Surface *fm_load_picture(const char *name)
{
    return DebugIMGLoad((std::string(FM_RESOURCE_DIR) + name).c_str(), 1);
}

void fm_load_menu_pictures(const char *first)
{
    background = DebugIMGLoad(first ? first : get_sys_background_dir(), 1);
    if (!background)
        background = DebugIMGLoad(WALLPAPER, 1);
    list_background = fm_load_picture("list_bottom.png");
    focus_background = fm_load_picture("rev.png");
    bat_free = fm_load_picture("batzero_b.png");
    bat_full = fm_load_picture("batfull_b.png");
    bat_change = fm_load_picture("charge_b.png");
}

void fm_free_picture(SDL_Surface *&picture)
{
    SDL_FreeSurface(picture);
    picture = nullptr;
}

void fm_free_menu_pictures()
{
    for (SDL_Surface **p : {&background, &list_background, &focus_background, &bat_free, &bat_full, &bat_change})
        fm_free_picture(*p);
}

const char *fm_text(const char *const table[5])
{
    return table[lang_value >= 0 && lang_value < 5 ? lang_value : 0];
}

void fm_draw_battery()
{
    draw_battery_gauge(bat_value.load(), BATTERY_X, BATTERY_Y, bat_free, bat_full, bat_change, screen);
}

void fm_draw_menu_frame(int focus_row, const char *title)
{
    sdl_draw_pic(0, 0, background, screen);
    sdl_draw_pic(0, 0, list_background, screen);
    fm_draw_battery();
    if (focus_row >= 0)
        sdl_draw_pic(0, MENU_ROW_HEIGHT * (focus_row + 1), focus_background, screen);
    sdlDrawText(0, 0, title, text_color);
}

void fm_draw_menu_row(int row, const char *text)
{
    sdlDrawText(0, MENU_ROW_HEIGHT * (row + 1), text, text_color);
}

bool fm_battery_tick(BatteryTick &tick, const std::function<void()> &redraw)
{
    if (!tick.passed())
        return false;
    bat_value = GetBatteryVal();
    if (redraw)
        redraw();
    return true;
}
