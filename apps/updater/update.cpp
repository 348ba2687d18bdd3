#include "update.h"

#include "battery_volume.h"
#include "display_power.h"
#include "event_poll.h"
#include "kernel_controls.h"
#include "mmc_write.h"
#include "program.h"
#include "settings.h"
#include "sound_screen.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

SDL_Event event;
TTF_Font *sfont = nullptr;
int local = 0;

void (*updater_sleep)(Uint32 ms) = SDL_Delay;
void (*updater_at_end)() = nullptr;

namespace {

const char *const FONT = "/usr/share/fonts/vx31.ttf";
constexpr int FONT_SIZE = 13;
const SDL_Color WHITE = {255, 255, 255, 0};
constexpr Uint8 DIALOG_ALPHA = 50;

// The pictures, in the order they are loaded.
enum Picture { BACKGROUND, DIALOG1, DIALOG2, DIALOG3, BAR, SEL, BARDOT, PICTURE_COUNT };
const char *const picture_files[PICTURE_COUNT] = {
    "/usr/local/apps/update/resource/wallp.png",   "/usr/local/apps/update/resource/tanchu1.png",
    "/usr/local/apps/update/resource/tanchu2.png", "/usr/local/apps/update/resource/tanchu3.png",
    "/usr/local/apps/update/resource/indicator_bar.png", "/usr/local/apps/update/resource/11.png",
    "/usr/local/apps/update/resource/bardot.png",
};
SDL_Surface *pictures[PICTURE_COUNT] = {};
SDL_Surface *no_text = nullptr;   // "CANCEL"
SDL_Surface *yes_text = nullptr;  // "OK"

// The texts: English, and Russian for language 4.
struct Texts {
    const char *incomplete, *quit_hint, *power_low, *confirm1, *confirm2, *writing, *result, *reset;
    const char *too_large, *card_too_small;  // under the name of an image that does not fit
};
const Texts english = {
    "Check the Update File...", "Press A to quit.",      "The power's not enough", "Press OK to continue,",
    "CANCEL to come back..",    "Updating.Don't Power off!", "Updated %d files!",  "Please Press RESET!",
    "is larger than its place", "does not fit on the card",
};
const Texts russian = {
    "Проверка...............", "Нажмите A для выход.", "Недостаточно питания", "Нажмите OK",
    "CANCEL для выхода",       "       Не выключайте!", "Обновлено %d Файлы!",  "Нажмите RESET",
    "больше своего места",     "не помещается на карте",
};
const Texts &texts() { return local == LANG_RUSSIAN ? russian : english; }

const char *const step_before[MMC_IMAGE_COUNT] = {
    "/n---- erase uboot ---", "/n---- erase kernel ---", "/n---- erase rootfs ---", "/n---- erase appfs---",
    "/n---- erase cfgfs ---",
};
const char *const step_after[MMC_IMAGE_COUNT] = {
    "/n---- write uboot ---", "/n---- write kernel ---", "/n---- write rootfs ---", "/n---- write appfs---",
    "/n---- write cfgfs ---",
};

SDL_Surface *render(const char *text) { return TTF_RenderUTF8_Blended(sfont, text, WHITE); }

// A text placed at (x, y), or centred plus `x` when `centred`.
void put_text(const char *text, int x, int y, bool centred = false)
{
    SDL_Surface *s = render(text);
    if (!s)
        return;
    apply_surface(centred ? (SCREEN_WIDTH - s->w) / 2 + x : x, y, s, screen);
    SDL_FreeSurface(s);
}

void message_dialog(Picture frame)
{
    apply_surface(0, 0, pictures[BACKGROUND], screen);
    apply_surface(160, 68, pictures[frame], screen);
}

void show()
{
    set_vx31_lcd_flush(1);
    SDL_Flip(screen);
}

// The next event into `event`. The screens have no deadline of their own:
// the wait sleeps until an event comes.
void wait_event()
{
    while (!poll_event_until(&event, SDL_GetTicks() + 60000)) {
    }
}

// A quit that comes from no key: SIGINT, SIGTERM (SDL turns both into
// SDL_QUIT) or the window's close button.
bool quit_event() { return event.type == SDL_QUIT; }

// Waits for the A or the leave key, or a quit; every other event is dropped.
void wait_for_leave_key()
{
    for (;;) {
        wait_event();
        if (quit_event())
            return;
        if (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_LCTRL || event.key.keysym.sym == SDLK_LALT))
            return;
    }
}

// The dialog of the confirmation, without the background.
void draw_confirm(bool on_ok)
{
    apply_surface(160, 68, pictures[DIALOG2], screen);
    put_text(texts().confirm1, 167, 83);
    put_text(texts().confirm2, 166, 98);
    apply_surface(on_ok ? 169 : 259, 129, pictures[SEL], screen);
    apply_surface(191, 132, yes_text, screen);
    apply_surface(267, 132, no_text, screen);
}

// True when the user confirms: the A key on OK. The update starts once no
// event is waiting any more; events queued behind the confirming key are
// still handled, so a leave key or a quit among them leaves.
bool confirmed()
{
    bool on_ok = true, yes = false;
    for (;;) {
        if (!yes)
            wait_event();
        else if (!poll_event_until(&event, SDL_GetTicks()))
            return true;
        if (quit_event())
            return false;
        if (event.type != SDL_KEYDOWN)
            continue;
        switch (event.key.keysym.sym) {
        case SDLK_LEFT:
        case SDLK_RIGHT:
            on_ok = event.key.keysym.sym == SDLK_LEFT;
            draw_confirm(on_ok);
            SDL_Flip(screen);
            break;
        case SDLK_LCTRL:
            if (!on_ok)
                return false;
            yes = true;
            break;
        case SDLK_LALT:
            return false;
        default:
            break;
        }
    }
}

// One group of progress dots, with the pause after each but the last.
void progress_dots(const int *xs, const Uint32 *pauses, int count)
{
    for (int i = 0; i < count; ++i) {
        apply_surface(xs[i], 134, pictures[BARDOT], screen);
        SDL_Flip(screen);
        if (i + 1 < count)
            updater_sleep(pauses[i]);
    }
}

// The five images in their order, with the dots after the third, fourth
// and fifth. The number that reached the card.
int write_images()
{
    static const int dots[3][4] = {{209, 219, 229, 239}, {249, 259, 269, 279}, {289, 299}};
    static const Uint32 pauses[3][3] = {{600, 600, 1000}, {600, 600, 1000}, {600}};
    static const int dot_count[3] = {4, 4, 2};
    int written = 0;
    for (int i = 0; i < MMC_IMAGE_COUNT; ++i) {
        puts(step_before[i]);
        fflush(stdout);
        if (write_mmcfs(mmc_images[i].path, int(mmc_images[i].offset)) == 0)
            ++written;
        puts(step_after[i]);
        fflush(stdout);
        if (i >= 2)
            progress_dots(dots[i - 2], pauses[i - 2], dot_count[i - 2]);
    }
    return written;
}

void show_count(int written)
{
    char result[64];
    snprintf(result, sizeof result, texts().result, written);
    message_dialog(DIALOG3);
    put_text(result, 2, 93, true);
    put_text(texts().reset, 5, 118, true);
    SDL_Flip(screen);
}

// A message dialog of one line (or two) over the quit hint, all centred;
// after 3 seconds A, the leave key or a quit leaves. Keys pressed meanwhile
// count.
void message_until_leave(const char *line1, const char *line2)
{
    message_dialog(DIALOG3);
    if (line2) {
        put_text(line1, 0, 78, true);
        put_text(line2, 0, 98, true);
        put_text(texts().quit_hint, 0, 118, true);
    } else {
        put_text(line1, 0, 93, true);
        put_text(texts().quit_hint, 0, 113, true);
    }
    show();
    updater_sleep(3000);
    wait_for_leave_key();
}

// Every image against its region and the card's end, before anything is
// written: false after the screen that names the first one that does not fit.
bool images_fit()
{
    long long card = mmc_card_size();
    for (const MmcImage &image : mmc_images) {
        struct stat st;
        long long size = kc_stat(image.path, &st) == 0 ? st.st_size : 0;
        MmcFit fit = mmc_check_fit(image.path, image.offset, size, card >= 0 ? card : LLONG_MAX);
        if (fit != MMC_FITS) {
            fflush(stdout);
            const char *name = strrchr(image.path, '/') + 1;
            message_until_leave(name, fit == MMC_TOO_LARGE ? texts().too_large : texts().card_too_small);
            return false;
        }
    }
    return true;
}

void free_resources()
{
    for (SDL_Surface *&p : pictures) {
        SDL_FreeSurface(p);
        p = nullptr;
    }
    SDL_FreeSurface(no_text);
    SDL_FreeSurface(yes_text);
    no_text = yes_text = nullptr;
}

int leave(Uint32 pause_ms)
{
    free_resources();
    set_vx31_lcd_flush(0);
    if (pause_ms)
        updater_sleep(pause_ms);
    TTF_CloseFont(sfont);
    sfont = nullptr;
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
    return 0;
}

}  // namespace

// A folder, FIFO or device at an image's path is no image: the set counts as
// incomplete rather than losing that image (or hanging on it) once writing
// has begun.
void check_file()
{
    for (const MmcImage &image : mmc_images) {
        struct stat st;
        *image.flag = kc_access(image.path, F_OK) == 0 && kc_stat(image.path, &st) == 0 && S_ISREG(st.st_mode) ? 0 : -1;
    }
}

int updater_main()
{
    program_select(PROGRAM_UPDATER);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        puts("SDL_Init fail");
        return 0;
    }
    if (TTF_Init() < 0) {
        puts("TTF_Init fail");
        SDL_Quit();
        return 0;
    }
    sfont = load_font(FONT, FONT_SIZE);
    if (!sfont) {
        puts("TTF  font open fail");
        TTF_Quit();
        SDL_Quit();
        return 0;
    }
    SDL_ShowCursor(SDL_DISABLE);
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0);
    if (!screen) {
        puts("SDL_SetVideoMode fail");
        return leave(0);
    }
    for (int i = 0; i < PICTURE_COUNT; ++i)
        pictures[i] = load_picture_file(picture_files[i]);
    for (Picture p : {DIALOG1, DIALOG2, DIALOG3, SEL})
        if (pictures[p])
            SDL_SetAlpha(pictures[p], SDL_SRCALPHA, DIALOG_ALPHA);
    no_text = render("CANCEL");
    yes_text = render("OK");
    local = get_sys_language();
    check_file();

    bool complete = true;
    for (const MmcImage &image : mmc_images)
        complete = complete && *image.flag == 0;
    if (!complete) {
        message_until_leave(texts().incomplete, nullptr);
        return leave(1000);
    }
    if (!images_fit())
        return leave(1000);

    // Without a reading the battery counts as low: nothing is written on a
    // charge nobody knows.
    battery_init();
    get_bat_val();
    if (bat_state() == 1) {
        battery_deinit();
        message_dialog(DIALOG3);
        put_text(texts().power_low, 165, 93);
        put_text(texts().quit_hint, 170, 108);
        show();
        wait_for_leave_key();
        return leave(1000);
    }
    battery_deinit();

    apply_surface(0, 0, pictures[BACKGROUND], screen);
    draw_confirm(true);
    show();
    if (!confirmed())
        return leave(1000);

    message_dialog(DIALOG3);
    apply_surface(185, 130, pictures[BAR], screen);
    put_text(texts().writing, 162, 93);
    show();
    updater_sleep(3000);
    show_count(write_images());

    // From here on no key is read: the user resets the device. A quit
    // (a shutdown, the close button) ends the program; one that came while
    // writing has waited in the queue until now.
    if (updater_at_end)
        updater_at_end();
    do
        wait_event();
    while (!quit_event());
    return leave(1000);
}
