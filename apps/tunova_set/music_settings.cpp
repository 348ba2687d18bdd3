#include "music_settings.h"

#include "ap_attr.h"
#include "battery_tick.h"
#include "battery_volume.h"
#include "display_power.h"
#include "event_poll.h"
#include "playlist.h"
#include "program.h"
#include "settings.h"
#include "sound_screen.h"

#include <SDL_ttf.h>
#include <tesli/converts.h>
#include <cstdio>
#include <initializer_list>

namespace {

// The menu's texts, by language number.
const char *const set_menu_title[5] = {"音乐设置", "Music Set", "ミュージック設定", "Music Set", "Настройки"};
const char *const set_playmode_title[5] = {"播放模式", "Play mode", "再生モード", "Modo de reproducción",
                                           "Порядок воспроизведения"};

const char *const MENU_BACK = "/usr/local/apps/tunova/res/list_bottom.png";
const char *const POS_ICON = "/usr/local/apps/tunova/res/rev.png";
const char *const BAT_CHARGE = "/usr/local/apps/tunova/res/charge_b.png";
const char *const BAT_ZERO = "/usr/local/apps/tunova/res/batzero_b.png";
const char *const BAT_FULL = "/usr/local/apps/tunova/res/batfull_b.png";
const char *const MAIN_FONT = "/usr/share/fonts/vx31.ttf";

constexpr int LINE_HEIGHT = 27;
constexpr int NAME_RIGHT_EDGE = 475;
constexpr int BAT_X = 445, BAT_Y = 4;
constexpr int KEY_REPEAT_DELAY_MS = 500, KEY_REPEAT_INTERVAL_MS = 90;

SDL_Surface *screen_cache = nullptr;
SDL_Surface *background = nullptr;
SDL_Surface *menu_back = nullptr;
SDL_Surface *pos_icon = nullptr;
SDL_Surface *bat_change_face = nullptr;
SDL_Surface *bat_null_face = nullptr;
SDL_Surface *bat_full_face = nullptr;
SDL_Surface *playmode_text_face[PLAYMODE_COUNT] = {};
TTF_Font *main_font = nullptr;
SDL_Color *text_color = nullptr;
int lang_value = 0;

int menu_entry = 0;   // the main menu has the play-mode entry only
int mode_cursor = 0;  // kept from one visit of the sub-menu to the next
int key_click_vol = 0;
IdleRule idle;
BatteryTick check_bat_time;

void reset_state()
{
    screen_cache = background = menu_back = pos_icon = nullptr;
    bat_change_face = bat_null_face = bat_full_face = nullptr;
    for (SDL_Surface *&face : playmode_text_face)
        face = nullptr;
    main_font = nullptr;
    text_color = nullptr;
    lang_value = 0;
    menu_entry = 0;
    mode_cursor = 0;
    key_click_vol = 0;
    idle = IdleRule();
    check_bat_time = BatteryTick();
}

bool valid_mode(int mode) { return mode >= 0 && mode < PLAYMODE_COUNT; }

void free_surface(SDL_Surface *&s)
{
    SDL_FreeSurface(s);
    s = nullptr;
}

// The part both menus share: background, list, highlight bar, battery and
// title.
void draw_menu_frame(SDL_Surface *target, int highlighted_line, const char *title)
{
    sdl_draw_pic(0, 0, background, target);
    sdl_draw_pic(0, 0, menu_back, target);
    sdl_draw_pic(0, LINE_HEIGHT + LINE_HEIGHT * highlighted_line, pos_icon, target);
    draw_battery_gauge(get_bat_val(), BAT_X, BAT_Y, bat_null_face, bat_full_face, bat_change_face, target);
    sdl_draw_text(3, 0, main_font, text_color, title, target);
}

enum class Menu { MAIN, PLAYMODE };

void redraw(Menu menu)
{
    if (menu == Menu::MAIN)
        draw_ap_set_menu(screen, menu_entry);
    else
        draw_playmode_submenu(screen, mode_cursor);
}

// Key repeat on; the launcher's volume, read once per loop.
int start_menu_loop()
{
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    return get_sys_volume();
}

constexpr int MENU_QUIT = -1;

// Polls one event and applies the rules every key-down obeys: the amplifier
// comes on for the key's click, the idle timer restarts, and a key that only
// wakes the screen goes no further. The key symbol the menu acts on, 0 when
// there is none, or MENU_QUIT.
// Until when a menu may wait for a key: the 3-second tick, or the dimming of
// a lit screen (each is due once its tick has passed).
Uint32 menu_wait_deadline() { return idle.wait_deadline(check_bat_time.wait_deadline()); }

int poll_menu_key(int sys_volume)
{
    SDL_Event event;
    if (!poll_event_until(&event, menu_wait_deadline()))
        return 0;
    if (event.type == SDL_QUIT)
        return MENU_QUIT;
    if (event.type != SDL_KEYDOWN)
        return 0;
    Uint32 now = SDL_GetTicks();
    if (sys_volume > 0) {
        sys_set_vol(get_ap_vol());
        check_bat_time.restart();
    }
    if (idle.on_key_down(now))
        return 0;
    return event.key.keysym.sym;
}

// The end of every pass: dimming, and the 3-second tick that redraws the
// battery and switches the amplifier off again.
void finish_pass(Menu menu)
{
    Uint32 now = SDL_GetTicks();
    idle.on_pass(now);
    if (check_bat_time.passed()) {
        redraw(menu);
        sys_set_vol(0);
    }
}

}  // namespace

int set_video_init()
{
    return player_video_init(&screen_cache);
}

void volume_init()
{
    key_click_vol = volume_start(sys_volume_step(), true);
}

int get_ap_vol() { return key_click_vol; }

void ap_ui_init()
{
    lang_value = get_sys_language();
    background = load_image(get_sys_background_dir());
    menu_back = load_image(MENU_BACK);
    pos_icon = load_image(POS_ICON);
    bat_change_face = load_image(BAT_CHARGE);
    bat_null_face = load_image(BAT_ZERO);
    bat_full_face = load_image(BAT_FULL);
    main_font = load_font(MAIN_FONT, 15);
    text_color = get_sys_text_color();
    for (int mode = 0; mode < PLAYMODE_COUNT; ++mode)
        playmode_text_face[mode] = draw_text(playmode_names[mode][lang_value], main_font, text_color);
}

void ap_ui_deinit()
{
    for (SDL_Surface **s : {&background, &menu_back, &pos_icon, &bat_change_face, &bat_null_face, &bat_full_face})
        free_surface(*s);
    for (SDL_Surface *&face : playmode_text_face)
        free_surface(face);
}

int set_modules_init()
{
    int result = ap_init_attr();
    ap_read_sealed_attr(AP_ATTR_FILE);
    sys_init();
    volume_init();
    battery_init();
    brightness_init();
    ap_ui_init();
    return result;
}

void draw_ap_set_menu(SDL_Surface *target, int entry)
{
    puts("go to ap draw cartoon!");
    if (!target) {
        puts("create screen failed!");
        return;
    }
    draw_menu_frame(target, entry, set_menu_title[lang_value]);
    sdl_draw_text(5, LINE_HEIGHT, main_font, text_color, set_playmode_title[lang_value], target);
    // A stored mode outside the five has no name to show.
    int mode = get_ap_playmode();
    SDL_Surface *name = valid_mode(mode) ? playmode_text_face[mode] : nullptr;
    if (name)
        sdl_draw_pic(NAME_RIGHT_EDGE - name->w, LINE_HEIGHT, name, target);
    SDL_Flip(target);
}

void draw_playmode_submenu(SDL_Surface *target, int cursor)
{
    if (!target) {
        puts("create screen failed!");
        return;
    }
    draw_menu_frame(target, cursor, set_playmode_title[lang_value]);
    for (int mode = 0; mode < PLAYMODE_COUNT; ++mode)
        sdl_draw_pic(5, LINE_HEIGHT + LINE_HEIGHT * mode, playmode_text_face[mode], target);
    SDL_Flip(target);
}

bool set_playmode_menu()
{
    int sys_volume = start_menu_loop();
    for (;;) {
        int key = poll_menu_key(sys_volume);
        switch (key) {
        case SDLK_UP:
            sound_out(1);
            mode_cursor = mode_cursor > 0 ? mode_cursor - 1 : PLAYMODE_COUNT - 1;
            redraw(Menu::PLAYMODE);
            break;
        case SDLK_DOWN:
            sound_out(1);
            mode_cursor = mode_cursor < PLAYMODE_COUNT - 1 ? mode_cursor + 1 : 0;
            redraw(Menu::PLAYMODE);
            break;
        case SDLK_LCTRL:
            sound_out(2);
            set_ap_playmode(mode_cursor);
            return false;
        case SDLK_LALT:
            sound_out(3);
            return false;
        case MENU_QUIT:
            return true;
        default:
            break;
        }
        finish_pass(Menu::PLAYMODE);
    }
}

void set_main_menu()
{
    int sys_volume = start_menu_loop();
    check_bat_time.restart();
    for (;;) {
        int key = poll_menu_key(sys_volume);
        if (key == SDLK_LALT || key == MENU_QUIT)
            return;
        if (key == SDLK_LCTRL) {
            sound_out(2);
            draw_playmode_submenu(screen, mode_cursor);
            if (set_playmode_menu())
                return;
            redraw(Menu::MAIN);
        }
        finish_pass(Menu::MAIN);
    }
}

void set_deinit_all()
{
    // The leave key's click switched the amplifier on: it is left off.
    sys_set_vol(0);
    stop_flush_screen();
    // Sealed with its checksum as it is written, so no add_crc_file here.
    WriteApAttr(AP_ATTR_FILE);
    battery_deinit();
    ap_ui_deinit();
    sound_deinit();
    ap_deinit_attr();
    TTF_CloseFont(main_font);
    main_font = nullptr;
    free_surface(screen_cache);
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

int tunova_set_main(int, char **)
{
    program_select(PROGRAM_TUNOVA_SET);
    // Its code tables, were it to load them, lie beside it.
    convert_set_table_dir("./table/");
    reset_state();
    puts("welcome to tunova!");
    set_cpu_freq(432);
    sys_set_vol(0);

    bool set_up = set_video_init() == 0;
    if (set_up)
        set_up = set_modules_init() == 0;

    // A stored mode outside the five starts the cursor on the first line.
    int stored_mode = get_ap_playmode();
    mode_cursor = valid_mode(stored_mode) ? stored_mode : 0;
    idle.start(SDL_GetTicks());
    draw_ap_set_menu(screen, menu_entry);
    start_flush_screen();
    set_cpu_freq(144);
    // The key sounds wait until the first frame is shown: loading the mixer
    // takes longer than all the rest of the start.
    if (set_up)
        sound_init();

    if (set_up) {
        set_main_menu();
        set_deinit_all();
    }
    puts("go  out  tunova!");
    return set_up ? 0 : 1;
}
