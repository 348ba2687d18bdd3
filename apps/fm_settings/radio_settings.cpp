#include "radio_settings.h"

#include "battery_volume.h"
#include "display_power.h"
#include "event_poll.h"
#include "list_menu.h"
#include "program.h"
#include "radio_pages.h"
#include "settings.h"
#include "sound_screen.h"
#include "station_store.h"

#include <SDL.h>
#include <cstdio>

namespace {

const char *const SIGNAL_TITLE[5] = {"信号强度设置", "Signal strength setting", "設定信号強度",
                                     "Intensidad de la se?al ajuste", "Уровень сигнала"};
const char *const AREA_TITLE[5] = {"收听地区", "Listening Area", "リスニングエリア", "Escuchando la zona",
                                   "Территория"};
// By signal_level - 1: Low, Middle, High.
const char *const LEVEL_TEXT[3][5] = {
    {"低", "Low", "低", "Baja", "Низкий"},
    {"中", "Middle", "で", "En", "Средний"},
    {"高", "High", "高", "Alto", "Высокий"},
};
// By area - 1: America, Europe, China, Japan.
const char *const AREA_TEXT[4][5] = {
    {"美国", "America", "アメリカ合衆国", "De los Estados Unidos", "Америка"},
    {"欧洲", "Europe", "ヨーロッパ", "Europa", "Европа"},
    {"中国", "China", "中国", "China", "Китай"},
    {"日本", "Japan", "日本", "Japón", "Япония"},
};

constexpr int LEVEL_COUNT = 3, AREA_COUNT = 4;
constexpr int MAIN_ROWS = 2;  // the threshold and the area
constexpr int VALUE_X = 410;

int key_vol = 0;
IdleRule idle;
BatteryTick check_bat_time;
// Once a quit event has come (a shutdown's SIGTERM, the window closed) every
// page closes and the program ends with its normal save.
bool quitting = false;

// One pass of a page's loop: the key to act on, KEY_NONE or KEY_QUIT. A key
// switches the amplifier on for its click (when the launcher's volume lets
// clicks be heard); the 3-second tick redraws the page and switches it off.
template <class Redraw> int next_key(Redraw redraw)
{
    // The wait ends with a key, at the next battery tick or when the screen
    // is due to dim.
    if (quitting)
        return KEY_QUIT;
    SDL_Event event;
    int key = KEY_NONE;
    if (poll_event_until(&event, idle.wait_deadline(check_bat_time.wait_deadline()))) {
        if (event.type == SDL_QUIT) {
            quitting = true;
            return KEY_QUIT;
        }
        if (event.type == SDL_KEYDOWN) {
            Uint32 now = SDL_GetTicks();
            if (key_vol > 0) {
                sys_set_vol(fm_volume);
                check_bat_time.restart();
            }
            if (idle.on_key_down(now))
                return KEY_NONE;
            key = event.key.keysym.sym;
        }
    }
    Uint32 now = SDL_GetTicks();
    idle.on_pass(now);
    if (fm_battery_tick(check_bat_time, redraw))
        sys_set_vol(0);
    return key;
}

// The word for a stored value, none when it is outside the table.
const char *word(const char *const table[][5], int count, int value)
{
    return value >= 1 && value <= count ? fm_text(table[value - 1]) : nullptr;
}

void draw_choices(const char *title, const char *const table[][5], int count, int row)
{
    fm_draw_menu_frame(row, title);
    for (int i = 0; i < count; ++i)
        fm_draw_menu_row(i, fm_text(table[i]));
    sdlFlipScreen();
}

// A sub-page: the focused row when the choice is made, -1 when it is left.
template <class Draw> int choose(int count, int stored, Draw draw)
{
    SetMenuCount(count);
    SetCurIndex(stored - 1);
    // A stored value outside the page keeps the focus where it was, when
    // that is a row of this page (the area page has a row more than the
    // threshold page); otherwise the first row.
    if (GetCurIndex() < 0 || GetCurIndex() >= count) {
        SetCurIndex(0);
        SetTopIndex(0);
    }
    key_vol = get_sys_volume();
    draw(GetCurIndex());
    for (;;) {
        switch (next_key([&] { draw(GetCurIndex()); })) {
        case SDLK_UP:
            sound_out(1);
            ReduceMenuIndex();
            draw(GetCurIndex());
            break;
        case SDLK_DOWN:
            sound_out(1);
            AddMenuIndex();
            draw(GetCurIndex());
            break;
        case SDLK_LCTRL:
            sound_out(2);
            return GetCurIndex();
        case SDLK_LALT:
            sound_out(3);
            return -1;
        case KEY_QUIT:
            return -1;
        default:
            break;
        }
    }
}

void reset_state()
{
    menu_focus = 0;
    menu_cur = menu_top = menu_count = 0;
    key_vol = 0;
    quitting = false;
    idle = IdleRule();
    check_bat_time = BatteryTick();
}

}  // namespace

void fmVolumeInit()
{
    fm_volume = volume_start(sys_volume_step(), true);
}

void fm_settings_draw_main(int focus)
{
    fm_draw_menu_frame(focus, fm_text(radio_title_text));
    fm_draw_menu_row(0, fm_text(SIGNAL_TITLE));
    fm_draw_menu_row(1, fm_text(AREA_TITLE));
    if (const char *level = word(LEVEL_TEXT, LEVEL_COUNT, pstFmAttr->signal_level))
        sdlDrawText(VALUE_X, MENU_ROW_HEIGHT, level, text_color);
    if (const char *area = word(AREA_TEXT, AREA_COUNT, pstFmAttr->area))
        sdlDrawText(VALUE_X, 2 * MENU_ROW_HEIGHT, area, text_color);
    sdlFlipScreen();
}

void fm_settings_draw_threshold(int row) { draw_choices(fm_text(SIGNAL_TITLE), LEVEL_TEXT, LEVEL_COUNT, row); }

void fm_settings_draw_area(int row) { draw_choices(fm_text(AREA_TITLE), AREA_TEXT, AREA_COUNT, row); }

void fm_settings_threshold_page()
{
    int row = choose(LEVEL_COUNT, pstFmAttr->signal_level, fm_settings_draw_threshold);
    if (row >= 0)
        pstFmAttr->signal_level = row + 1;
}

void fm_settings_area_page()
{
    int row = choose(AREA_COUNT, pstFmAttr->area, fm_settings_draw_area);
    if (row >= 0) {
        pstFmAttr->area = row + 1;
        fmSetFreqLimit();
    }
}

void fm_settings_main_loop()
{
    fm_main_page_loop(
        MAIN_ROWS, true, [] { return next_key([] { fm_settings_draw_main(menu_focus); }); },
        [](int row) {
            if (row == 0)
                fm_settings_threshold_page();
            else
                fm_settings_area_page();
            if (quitting)
                return false;
            key_vol = get_sys_volume();
            return true;
        },
        fm_settings_draw_main);
}

int fm_settings_main(int, char **)
{
    program_select(PROGRAM_FM_SETTINGS);
    reset_state();
    set_cpu_freq(432);
    sys_set_vol(0);
    puts("go to fm  setting!");

    battery_init();
    sys_init();
    fmVolumeInit();
    bat_value = GetBatteryVal();
    brightness_init();
    sound_init();
    menu_focus = 0;
    lang_value = get_sys_language();
    text_color = get_sys_text_color();

    // Without its record (no memory) there is nothing to show or store.
    if (fmInit() != 0) {
        sound_deinit();
        battery_deinit();
        return 1;
    }
    fmReadEternalData();

    if (sdlInit() != 0) {
        puts("fm main menu init fail!");
        sdlDeinit();
        sound_deinit();
        battery_deinit();
        fmFini();
        return 1;
    }
    fm_load_menu_pictures(nullptr);
    fm_settings_draw_main(menu_focus);
    start_flush_screen();
    set_cpu_freq(144);

    key_vol = get_sys_volume();
    idle.start(SDL_GetTicks());
    check_bat_time.restart();
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    fm_settings_main_loop();

    stop_flush_screen();
    sound_deinit();
    battery_deinit();
    sdlDeinit();
    fmWriteEternalData();
    fmFini();
    fm_free_menu_pictures();
    return 0;
}
