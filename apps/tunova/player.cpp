#include "player.h"

#include "ap_attr.h"
#include "battery_volume.h"
#include "crc.h"
#include "display_power.h"
#include "engine_bridge.h"
#include "event_poll.h"
#include "kernel_controls.h"
#include "lyrics.h"
#include "player_screen.h"
#include "player_state.h"
#include "playlist.h"
#include "program.h"
#include "settings.h"
#include "sound_screen.h"

#include <SDL_ttf.h>
#include <tesli/converts.h>

#include <unistd.h>

#include <cstdio>
#include <mutex>

SDL_TimerID t_id = nullptr;
SDL_sem *ap_sem = nullptr;
int key_long_press = 0;

namespace {

// The timer thread may be inside ap_poll_time_cb while the main thread
// removes the timer (SDL does not wait for a running callback), so the
// semaphore is created, destroyed and used by the callback under this lock.
std::mutex ap_sem_lock;

void sem_wait()
{
    if (ap_sem)
        SDL_SemWait(ap_sem);
}

void sem_post()
{
    if (ap_sem)
        SDL_SemPost(ap_sem);
}

void send_pause_toggle() { mpSendCmd("\npausing pause\n"); }

void send_seek(int pos)
{
    char cmd[32];
    snprintf(cmd, sizeof cmd, "seek %d 2\n", pos);
    mpSendCmd(cmd);
}

// The track's timer and semaphore, removed in that order.
void stop_poll_timer()
{
    if (t_id)
        SDL_RemoveTimer(t_id);
    t_id = nullptr;
    std::lock_guard<std::mutex> hold(ap_sem_lock);
    if (ap_sem)
        SDL_DestroySemaphore(ap_sem);
    ap_sem = nullptr;
}

// lrc_flag by the one rule: 0 when the lyrics file exists and a list was built.
void load_lyrics(const char *track, bool report)
{
    char lrc_name[AP_PATH_SIZE + 4];
    get_lrc_file(lrc_name, track, sizeof lrc_name);
    if (report)
        printf("lrc_name  = %s\n", lrc_name);
    bool exists = kc_access(lrc_name, F_OK) == 0;
    if (exists)
        lrcParse(lrc_name);
    if (report && !get_lrc_list())
        puts("lrc list is NULL!");
    lrc_flag = exists && get_lrc_list() ? 0 : 1;
}

void set_volume(int vol)
{
    ap_set_cur_vol(vol);
    sys_set_vol(vol);
    WriteApAttr(AP_ATTR_FILE);
}

// A key-down that reached the player. True when the loop is to be left.
bool on_key_down(SDLKey key, int *eq_index)
{
    switch (key) {
    case SDLK_TAB:
        if (isPlaying && !isPause)
            onPause();
        else if (!isPlaying && isPause)
            onPlay();
        break;
    case SDLK_UP:
        ap_add_vol();
        break;
    case SDLK_DOWN:
        ap_dec_vol();
        break;
    case SDLK_RIGHT:
        if (key_long_press)
            onForward();
        break;
    case SDLK_LEFT:
        if (key_long_press)
            onBackward();
        break;
    case SDLK_LCTRL:
        *eq_index = *eq_index >= AP_EQ_MAX ? 0 : *eq_index + 1;
        set_ap_eq(*eq_index);
        break;
    case SDLK_LALT:
        if (!isStop)
            onStop();
        return true;
    default:
        break;
    }
    return false;
}

void on_key_up(SDLKey key, bool woke)
{
    switch (key) {
    case SDLK_RIGHT:
        if (key_long_press)
            seek_front();
        else if (!woke)
            repeat_mod(1, 1);
        break;
    case SDLK_LEFT:
        if (key_long_press)
            seek_back();
        else if (!woke)
            repeat_mod(0, 1);
        break;
    default:
        break;
    }
}

}  // namespace

int ap_thread_open()
{
    if (!mpOpen())
        return 0;
    mpSendCmd("get_time_length\n");
    isPlaying = 1;
    isPause = 0;
    isStop = 0;
    seek_flag = 0;
    last_show_time_pos = 0;
    {
        std::lock_guard<std::mutex> hold(ap_sem_lock);
        ap_sem = SDL_CreateSemaphore(1);
    }
    t_id = SDL_AddTimer(AP_POLL_INTERVAL_MS, ap_poll_time_cb, nullptr);
    return 1;
}

Uint32 ap_poll_time_cb(Uint32 interval, void *)
{
    std::lock_guard<std::mutex> hold(ap_sem_lock);
    if (!ap_sem)
        return interval;  // the track is being stopped
    SDL_SemWait(ap_sem);
    if (isPlaying)
        mpSendCmd("\nget_time_pos\n");
    SDL_SemPost(ap_sem);
    return interval;
}

void onPause()
{
    if (!isPlaying)
        return;
    sem_wait();
    send_pause_toggle();
    isPlaying = 0;
    isPause = 1;
    isStop = 0;
    sem_post();
}

void onPlay()
{
    if (!isPause)
        return;
    sem_wait();
    send_pause_toggle();
    isPause = 0;
    isStop = 0;
    isPlaying = 1;
    sem_post();
    printf("end onplay  isplaying = %d\n", int(isPlaying));
}

void onStop()
{
    stop_poll_timer();
    puts("after remove timer!");
    mpClose();
    isPause = 0;
    isPlaying = 0;
    show_time_pos = 0;
    time_length = 0;
}

void onForward()
{
    if (isStop == 0 && show_time_pos < time_length - 20) {
        seek_flag = 1;
        show_time_pos += 10;
    }
}

void onBackward()
{
    if (isStop)
        return;
    if (show_time_pos > 0) {
        seek_flag = 1;
        show_time_pos = show_time_pos > 10 ? show_time_pos - 10 : 0;
    }
    // Paused so that the track does not run out while the user seeks back.
    if (cur_time_pos >= time_length - 3 && isPlaying) {
        sem_wait();
        send_pause_toggle();
        isPlaying = 0;
        isPause = 1;
        sem_post();
    }
}

void seek_front()
{
    if (isStop)
        return;
    seek_flag = 0;
    sem_wait();
    if (show_time_pos >= time_length - 5) {
        sem_post();
        repeat_mod(1, 1);
        return;
    }
    send_seek(show_time_pos);
    sem_post();
    if (isPause)
        onPlay();
}

void seek_back()
{
    if (isStop)
        return;
    seek_flag = 0;
    sem_wait();
    if (show_time_pos < 0)
        show_time_pos = 0;
    send_seek(show_time_pos);
    sem_post();
    if (isPause)
        onPlay();
}

void ap_add_vol()
{
    int vol = ap_get_cur_vol() + 1;
    set_volume(vol > AP_VOL_MAX ? AP_VOL_MAX : vol);
}

void ap_dec_vol()
{
    int vol = ap_get_cur_vol() - 1;
    set_volume(vol < 0 ? 0 : vol);
}

void volume_init()
{
    int vol = ap_attr ? ap_attr->vol : ap_get_cur_vol();
    if (vol > AP_VOL_MAX)
        vol = AP_VOL_MAX;
    ap_set_cur_vol(vol);
    sys_set_vol(vol);
}

int ap_video_init()
{
    return player_video_init(&screen_cache);
}

int ap_modules_init()
{
    int result = ap_init_attr();
    if (result == 0 && check_crc_file(AP_ATTR_FILE) == 0)
        ReadApAttr(AP_ATTR_FILE);
    convert_init();
    sys_init();
    battery_init();
    volume_init();
    brightness_init();
    ipu_open();
    ap_ui_init();
    return result;
}

void ap_reload_lyrics()
{
    lrc_list_free();
    load_lyrics(get_tmp_name(), false);
}

void ap_main_loop()
{
    IdleRule idle;
    Uint32 now = SDL_GetTicks();
    Uint32 redraw_time = now;
    idle.start(now);
    key_long_press = 0;
    change_flag = 0;
    int eq_index = 0;
    bool woke = false;
    bool key_held = false;  // a key-down has reached the player and is not yet released
    SDL_EnableKeyRepeat(AP_KEY_REPEAT_DELAY_MS, AP_KEY_REPEAT_INTERVAL_MS);

    bool leave = false;
    for (;;) {
        if (change_flag == 1) {
            change_flag = 0;
            onStop();
            ap_reload_lyrics();
            ap_thread_open();
        }
        SDL_Event event;
        if (poll_event_or_nap(&event)) {
            switch (event.type) {
            case SDL_KEYDOWN:
                if (idle.on_key_down(SDL_GetTicks())) {
                    woke = true;
                    break;
                }
                if (key_held)
                    key_long_press = 1;
                key_held = true;
                leave = on_key_down(event.key.keysym.sym, &eq_index);
                break;
            case SDL_KEYUP:
                on_key_up(event.key.keysym.sym, woke);
                key_long_press = 0;
                woke = false;
                key_held = false;
                break;
            case SDL_QUIT:
                // The engine is stopped as by the leave key, not left running.
                if (!isStop)
                    onStop();
                leave = true;
                break;
            default:
                break;
            }
        }
        now = SDL_GetTicks();
        idle.on_pass(now);
        if (leave)
            return;
        if (key_long_press || now > redraw_time) {
            draw_ap_cartoon(screen);
            redraw_time = now + AP_POLL_INTERVAL_MS;
        }
    }
}

void ap_deinit_all()
{
    // After the list ran out the finished engine still waits to be reaped
    // and its track's timer still runs.
    stop_poll_timer();
    if (mp_out_pipe || mp_cmd_fifo)
        mpClose();
    stop_flush_screen();
    ap_deinit_filelist();
    lrc_list_free();
    convert_uninit();
    battery_deinit();
    ipu_close();
    ap_ui_deinit();
    ap_deinit_attr();
    ap_deinit_font();
    if (screen_cache)
        SDL_FreeSurface(screen_cache);
    screen_cache = nullptr;
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

int ap_start(int argc, char **argv)
{
    program_select(PROGRAM_TUNOVA);
    player_state_reset();
    cur_time_pos = 0;
    show_time_pos = 0;
    time_length = 0;
    seek_flag = 0;
    key_long_press = 0;
    puts("welcome to tunova!");
    if (argc < 2 || !argv[1]) {
        puts("tunova: no music file given!");
        return 1;
    }
    set_cpu_freq(432);
    set_tv_flag(get_tvdev_value() == 1 ? 1 : 0);

    int video = ap_video_init();
    if (video != 0) {
        SDL_Quit();
        return 1;
    }
    if (ap_modules_init() != 0) {
        ap_deinit_all();
        return 1;
    }
    ap_filelist_init(argc - 1, argv + 1);
    if (get_total_num() <= 0) {
        printf("tunova: nothing to play in %s\n", dirName);
        ap_deinit_all();
        return 1;
    }
    load_lyrics(get_ap_cur_filename(), true);

    draw_ap_cartoon(screen);
    start_flush_screen();
    ap_thread_open();
    return 0;
}

int tunova_main(int argc, char **argv)
{
    int setup = ap_start(argc, argv);
    if (setup == 0) {
        ap_main_loop();
        ap_deinit_all();
    }
    puts("go  out  tunova!");
    return setup == 0 ? 0 : 1;
}
