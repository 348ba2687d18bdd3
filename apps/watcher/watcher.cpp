#include "watcher.h"

#include "clock.h"
#include "display_power.h"
#include "event_poll.h"
#include "program.h"
#include "settings.h"
#include "sound_screen.h"
#include "suite_timer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

long counter_num = COUNTER_START;
int counter_work = 0;
int lang = 0;
SDL_Color color = {255, 255, 255, 0};
TTF_Font *font = nullptr;
TTF_Font *font_help = nullptr;
SDL_Surface *message_status = nullptr;

char status_str[2][128] = {"STOP", "counting..."};
char status_rus_str[2][128] = {"СТОП", "ОТСЧЕТ..."};

namespace {

const char *const FONT_FILE = "/usr/share/fonts/vx31.ttf";
const char *const HELP_EN = "[A]:start/pause [start]:clear [select]:QUIT";
const char *const HELP_RU = "[A]:START/пауза [start]:сброс [select]:выход";

constexpr int SCREEN_W = 400, SCREEN_H = 240;
constexpr int STATUS_X = 0, STATUS_Y = 24, STATUS_FIRST_ROW = 20, STATUS_ROWS = 20;
constexpr int TIME_X = 66, TIME_Y = 60, TIME_FIRST_ROW = 80, TIME_ROWS = 100;
constexpr int KEY_REPEAT_DELAY_MS = 500, KEY_REPEAT_INTERVAL_MS = 1000;

// The timer's period, and the length of one counted second on the clock.
constexpr Uint32 PERIOD_MS = 1000;
// The pause after the first frame and before leaving.
constexpr Uint32 PAUSE_MS = 1000;

SuiteTimerId timer = 0;
// The seconds are counted from the monotonic clock, not from the ticks: a
// tick that comes late (the process held up, a tick event lost to a full
// queue) counts every period that has passed since the last one counted.
uint64_t clock_origin = 0;  // when the timer started
long periods_seen = 0;      // whole periods since then, already counted

// Clears `count` rows from `first` to black; a screen that cannot be locked
// ends the program.
void clear_rows(int first, int count)
{
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0)
        exit(0);
    memset(static_cast<Uint8 *>(screen->pixels) + first * screen->pitch, 0, size_t(count) * screen->pitch);
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
}

void draw_line(int x, int y, TTF_Font *f, const char *text)
{
    SDL_Surface *rendered = TTF_RenderUTF8_Blended(f, text, color);
    if (rendered)
        apply_surface(x, y, rendered, screen);
    SDL_FreeSurface(rendered);
}

void reset_state()
{
    counter_num = COUNTER_START;
    counter_work = 0;
    clock_origin = 0;
    periods_seen = 0;
    lang = 0;
    font = font_help = nullptr;
    timer = 0;
}

bool fail(const char *message)
{
    puts(message);
    TTF_CloseFont(font);
    TTF_CloseFont(font_help);
    font = font_help = nullptr;
    if (TTF_WasInit())
        TTF_Quit();
    SDL_Quit();
    screen = nullptr;
    return false;
}

}  // namespace

void format_time(char *text, size_t size, long seconds)
{
    snprintf(text, size, "%02d:%02d", int(seconds / 60), int(seconds % 60));
}

Uint32 timer_callback(Uint32 interval, void *)
{
    SDL_Event tick = {};
    tick.type = SDL_USEREVENT;
    tick.user.code = WATCHER_TICK;
    SDL_PushEvent(&tick);
    event_poll_wake();
    return interval;
}

void update_timer_time()
{
    char text[32];
    format_time(text, sizeof text, counter_num);
    clear_rows(TIME_FIRST_ROW, TIME_ROWS);
    draw_line(TIME_X, TIME_Y, font, text);
    SDL_Flip(screen);
}

void update_timer_status(int counter_work_)
{
    clear_rows(STATUS_FIRST_ROW, STATUS_ROWS);
    char text[160];
    if (lang == LANG_ENGLISH)
        snprintf(text, sizeof text, "CLOSK is: %s", status_str[counter_work_]);
    else
        snprintf(text, sizeof text, "  %s", status_rus_str[counter_work_]);
    message_status = TTF_RenderUTF8_Blended(font_help, text, color);
    if (message_status)
        apply_surface(STATUS_X, STATUS_Y, message_status, screen);
    SDL_FreeSurface(message_status);
    message_status = nullptr;
    SDL_Flip(screen);
}

bool watcher_start(bool own_timer)
{
    program_select(PROGRAM_WATCHER);
    reset_state();
    printf("%s %d %s %s\n", __FILE__, __LINE__, __DATE__, __TIME__);
    lang = get_sys_language();

    // SDL's timer subsystem is not started: its thread wakes every
    // millisecond. The suite's timer sleeps until the next second is due.
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return fail("SDL_Init fail");
    if (TTF_Init() < 0)
        return fail("TTF_Init fail");
    font = load_font(FONT_FILE, 100);
    if (!font)
        return fail("TTF  font open fail");
    font_help = load_font(FONT_FILE, 12);
    if (!font_help)
        return fail("TTF  font_help open fail");
    SDL_ShowCursor(SDL_DISABLE);
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 16, 0);
    if (!screen)
        return fail("SDL_SetVideoMode fail");

    draw_line(0, 0, font_help, lang == LANG_ENGLISH ? HELP_EN : HELP_RU);
    char text[32];
    format_time(text, sizeof text, counter_num);
    draw_line(TIME_X, TIME_Y, font, text);
    update_timer_status(counter_work);
    set_vx31_lcd_flush(1);
    clock_sleep_ms(PAUSE_MS);

    clock_origin = clock_now_ms();
    if (own_timer)
        timer = suite_timer_add(PERIOD_MS, timer_callback, nullptr);
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    return true;
}

bool watcher_event(const SDL_Event &event)
{
    if (event.type == SDL_USEREVENT && event.user.code == WATCHER_TICK) {
        long periods = long((clock_now_ms() - clock_origin) / PERIOD_MS);
        long due = periods - periods_seen;
        periods_seen = periods;
        if (counter_work == 1)
            counter_num += COUNTER_STEP * due;
        update_timer_time();
        return false;
    }
    // SDL turns SIGTERM and SIGINT into a quit event: the watch leaves as on
    // its leave key, instead of running on until it is killed.
    if (event.type == SDL_QUIT)
        return true;
    if (event.type != SDL_KEYDOWN)
        return false;
    switch (event.key.keysym.sym) {
    case SDLK_LCTRL:
        counter_work = 1 - counter_work;
        update_timer_status(counter_work);
        return false;
    case SDLK_RETURN:
        counter_num = COUNTER_START;
        counter_work = 0;
        update_timer_status(0);
        return false;
    case SDLK_ESCAPE:
        return true;
    default:
        return false;
    }
}

void watcher_loop()
{
    // Asleep until a key or a tick (which wakes the wait); once leaving,
    // only the events already waiting are handled.
    constexpr Uint32 IDLE_WAIT_MS = 60 * 1000;
    bool leave = false;
    for (;;) {
        SDL_Event event;
        Uint32 now = SDL_GetTicks();
        if (poll_event_until(&event, leave ? now : now + IDLE_WAIT_MS))
            leave = watcher_event(event) || leave;
        else if (leave)
            return;
    }
}

void watcher_exit()
{
    // Waits for a tick that is running: nothing of it is left afterwards.
    if (timer != 0)
        suite_timer_remove(timer);
    timer = 0;
    set_vx31_lcd_flush(0);
    clock_sleep_ms(PAUSE_MS);
    TTF_CloseFont(font);
    TTF_CloseFont(font_help);
    font = font_help = nullptr;
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

int watcher_main(bool own_timer)
{
    if (!watcher_start(own_timer))
        return 0;
    watcher_loop();
    watcher_exit();
    return 0;
}
