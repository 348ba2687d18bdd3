#include "vidset.h"

#include "display_power.h"
#include "event_poll.h"
#include "kernel_controls.h"
#include "program.h"
#include "regular_file.h"
#include "settings.h"
#include "sound_screen.h"

#include <SDL_ttf.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

const char *const CONFIG_FILE = "/usr/etc/mplayer/vidset.conf";
const char *const LAUNCHER_SETTINGS = "/usr/etc/dmenu/dmenu.ini";
const char *const FONT_PATH = "/usr/share/fonts/vx31.ttf";
constexpr int FONT_SIZE = 18;
const char *const BACKGROUND_PICTURE = "./themes/backgroud.png";
const char *const LIST_PICTURE = "./themes/list_bottom.png";
const char *const FOCUS_PICTURE = "./themes/set_bar_focus.png";
constexpr Uint8 PICTURE_ALPHA = 224;
constexpr Uint32 KEY_WAIT_MS = 60000;  // a wait for keys asks again after this

// The design page and its places.
constexpr double DESIGN_WIDTH = 480.0, DESIGN_HEIGHT = 272.0;
constexpr int ROW_STEP = 27;
constexpr int VALUE_X = 205;

constexpr int ENGLISH_COLUMN = 1;
constexpr int DISPLAY_MODES = 3;
const SDL_Color WHITE = {255, 255, 255, 0};

const SetMenuItem START_ITEMS[MENU_ROWS] = {
    {{{"适应屏幕", "实际大小", "全屏"},
      {"FIT SCREEN", "REAL SIZE", "FULL SCREEN"},
      {"Растянуть на экран", "Настоящий размер", "Полный экран"}},
     {10, 40},
     {"输出模式", "DISPLAYMODE", "Режим"},
     display_mode_handler,
     0},
    {{{"开", "关", ""}, {"ON", "OFF", ""}, {"Включен", "Отключен", ""}},
     {10, 40},
     {"断点续播", "CONTINUE", "Продолжить"},
     continue_handler,
     0},
};

int framebuffer = -1;
TTF_Font *font = nullptr;
SDL_Surface *background = nullptr, *listbutton = nullptr, *focus_bar = nullptr;
int focus = 0;
// The settings file is there but could not be read whole (over the read's
// bound, or a read error): writing the table back would drop the video
// player's other pairs, so the file is left as it is.
bool file_unread = false;

void reset_state()
{
    memcpy(menu_items, START_ITEMS, sizeof menu_items);
    cf.count = 0;
    memset(&FixedInfo, 0, sizeof FixedInfo);
    memset(&OrigVarInfo, 0, sizeof OrigVarInfo);
    scale_x = scale_y = 1.0;
    text_language = 1;
    framebuffer = -1;
    font = nullptr;
    background = listbutton = focus_bar = nullptr;
    focus = 0;
    file_unread = false;
}

int scaled(double scale, int design) { return int(scale * design); }

SDL_Surface *load_picture(const char *path, bool translucent)
{
    SDL_Surface *s = load_picture_file(path);
    if (s && translucent)
        SDL_SetAlpha(s, SDL_SRCALPHA, PICTURE_ALPHA);
    return s;
}

// The row's value text; a stored value outside the row's values shows none.
const char *value_text(const SetMenuItem &row)
{
    if (row.cur_set < 0 || row.cur_set >= VALUE_SLOTS)
        return "";
    return row.mode_str[text_language][row.cur_set];
}

void draw_white(const char *text, int x, int y, SDL_Surface *target)
{
    SDL_Surface *s = text[0] ? TTF_RenderUTF8_Blended(font, text, WHITE) : nullptr;
    if (!s)
        return;
    sdl_draw_pic(x, y, s, target);
    SDL_Flip(target);
    SDL_FreeSurface(s);
}

// atoi's number, kept inside an int.
int stored_number(const char *text)
{
    long v = strtol(text, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

void fail_start(const char *message)
{
    puts(message);
    exit(0);
}

void save_and_free()
{
    SetMenuItem &mode = menu_items[0];
    const char *mode_text = mode.mode_str[ENGLISH_COLUMN][mode.cur_set];
    printf("vidset: saving display mode %s\n", mode_text);
    char resume[16];
    snprintf(resume, sizeof resume, "%d", menu_items[1].cur_set);
    cfg_add_key(&cf, "Displaymode", mode_text);
    cfg_add_key(&cf, "LastPlayPos", resume);
    if (file_unread)
        printf("vidset: %s was not read whole and is left as it is\n", CONFIG_FILE);
    else
        cfg_write_config_file(&cf, CONFIG_FILE);
    cfg_free_config_file_struct(&cf);
}

}  // namespace

SetMenuItem menu_items[MENU_ROWS];
config_file_struct cf;
fb_fix_screeninfo FixedInfo;
fb_var_screeninfo OrigVarInfo;
double scale_x = 1.0, scale_y = 1.0;
int text_language = 1;

int read_language(const char *path) { return sys_file_language(path, LANG_ENGLISH); }

void load_settings()
{
    cfg_init_config_file_struct(&cf);
    printf("vidset: config file %s\n", CONFIG_FILE);
    if (cfg_check_config_file(CONFIG_FILE) != 0) {
        // Without blocking: a FIFO planted there fails like any other
        // file that cannot be made.
        int fd = kc_open(CONFIG_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            cfg_free_config_file_struct(&cf);
            fail_start("creat the config file fail");
        }
        kc_close(fd);
        menu_items[0].cur_set = 2;
        cfg_add_key(&cf, "Displaymode", "FULL SCREEN");
        cfg_add_key(&cf, "LastPlayPos", "1");
        cfg_add_key(&cf, "Volume", "45");
        return;
    }
    if (cfg_read_config_file(&cf, CONFIG_FILE) != 0)
        file_unread = true;
    const char *mode = cfg_get_key_value(cf, "Displaymode");
    for (int i = 0; mode && i < DISPLAY_MODES; ++i)
        if (strcmp(mode, menu_items[0].mode_str[ENGLISH_COLUMN][i]) == 0)
            menu_items[0].cur_set = i;
    const char *resume = cfg_get_key_value(cf, "LastPlayPos");
    if (resume)
        menu_items[1].cur_set = stored_number(resume);
}

void open_framebuffer()
{
    framebuffer = kc_open("/dev/fb0", O_RDWR | O_CLOEXEC);
    if (framebuffer < 0) {
        fprintf(stderr, "Error opening /dev/fb0\n");
        exit(1);
    }
    if (kc_ioctl(framebuffer, FBIOGET_FSCREENINFO, &FixedInfo) < 0) {
        fprintf(stderr, "error: ioctl(FBIOGET_FSCREENINFO) failed\n");
        exit(1);
    }
    if (kc_ioctl(framebuffer, FBIOGET_VSCREENINFO, &OrigVarInfo) < 0) {
        fprintf(stderr, "error: ioctl(FBIOGET_VSCREENINFO) failed\n");
        exit(1);
    }
    if (FixedInfo.visual != FB_VISUAL_TRUECOLOR && FixedInfo.visual != FB_VISUAL_DIRECTCOLOR) {
        fprintf(stderr, "non-TRUE/DIRECT-COLOR visuals (0x%x) not supported by this demo.\n", FixedInfo.visual);
        exit(1);
    }
}

void draw_settings_menu(int focused, SDL_Surface *target)
{
    sdl_draw_pic(0, 0, background, target);
    sdl_draw_pic(0, 0, listbutton, target);
    if (!focus_bar)
        focus_bar = load_picture(FOCUS_PICTURE, true);
    for (int r = 0; r < MENU_ROWS; ++r) {
        int y = scaled(scale_y, ROW_STEP * (r + 1));
        if (r == focused)
            sdl_draw_pic(0, y, focus_bar, target);
        draw_white(value_text(menu_items[r]), scaled(scale_x, VALUE_X), y, target);
        draw_white(menu_items[r].name[text_language], 0, y, target);
    }
    SDL_Flip(target);
}

int display_mode_handler(int direction)
{
    int &v = menu_items[0].cur_set;
    if (direction == DIRECTION_NEXT)
        v = (v + 1) % DISPLAY_MODES;
    else if (direction == DIRECTION_PREVIOUS)
        v = (v + DISPLAY_MODES - 1) % DISPLAY_MODES;
    return 0;
}

int continue_handler(int)
{
    int &v = menu_items[1].cur_set;
    v = v == 0 ? 1 : 0;
    return 0;
}

int vidset_start()
{
    program_select(PROGRAM_VIDSET);
    reset_state();
    sys_init();
    sound_init();
    int language = read_language(LAUNCHER_SETTINGS);
    printf("vidset: language %d\n", language);
    text_language = language > 2 ? 2 : language;
    load_settings();
    open_framebuffer();

    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        fail_start("SDL_Init fail");
    if (TTF_Init() < 0)
        fail_start("TTF_Init fail");
    font = load_font(FONT_PATH, FONT_SIZE);
    if (!font)
        fail_start("TTF  font open fail");
    SDL_ShowCursor(0);

    kc_ioctl(framebuffer, FBIOGET_VSCREENINFO, &OrigVarInfo);
    screen = SDL_SetVideoMode(int(OrigVarInfo.xres), int(OrigVarInfo.yres), int(OrigVarInfo.bits_per_pixel), 0);
    if (!screen)
        fail_start("SDL_SetVideoMode fail");
    scale_y = OrigVarInfo.yres / DESIGN_HEIGHT;
    scale_x = OrigVarInfo.xres / DESIGN_WIDTH;

    listbutton = load_picture(LIST_PICTURE, true);
    background = load_picture(BACKGROUND_PICTURE, false);
    sdl_draw_pic(0, 0, background, screen);
    set_vx31_lcd_flush(1);
    SDL_Flip(screen);
    draw_settings_menu(focus, screen);
    SDL_EnableKeyRepeat(500, 300);
    return 0;
}

void vidset_key_loop()
{
    // The back key leaves once no further event is waiting; keys queued
    // behind it still count.
    bool leaving = false;
    for (;;) {
        // The page has no timers: the wait sleeps until a key comes; once
        // leaving, it only takes what is already waiting.
        SDL_Event e;
        if (leaving ? !SDL_PollEvent(&e) : !poll_event_until(&e, SDL_GetTicks() + KEY_WAIT_MS)) {
            if (leaving)
                return;
            continue;
        }
        // A window closed on a desktop leaves as the back key does.
        if (e.type == SDL_QUIT)
            leaving = true;
        if (e.type != SDL_KEYDOWN)
            continue;
        switch (e.key.keysym.sym) {
        case SDLK_UP:
        case SDLK_DOWN:
            sound_out(1);
            focus = 1 - focus;
            break;
        case SDLK_LEFT:
            sound_out(2);
            menu_items[focus].handler(DIRECTION_PREVIOUS);
            break;
        case SDLK_RIGHT:
        case SDLK_LCTRL:
            sound_out(2);
            menu_items[focus].handler(DIRECTION_NEXT);
            break;
        case SDLK_LALT:
            sound_out(2);
            leaving = true;
            break;
        default:
            break;
        }
        draw_settings_menu(focus, screen);
    }
}

int vidset_exit()
{
    save_and_free();
    for (SDL_Surface **s : {&background, &focus_bar, &listbutton}) {
        SDL_FreeSurface(*s);
        *s = nullptr;
    }
    set_vx31_lcd_flush(0);
    sound_deinit();
    TTF_CloseFont(font);
    font = nullptr;
    kc_close(framebuffer);
    framebuffer = -1;
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
    return 0;
}

int vidset_main()
{
    vidset_start();
    vidset_key_loop();
    return vidset_exit();
}
