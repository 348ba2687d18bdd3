#include "player.h"

#include "ap_attr.h"
#include "battery_volume.h"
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
#include "suite_timer.h"

#include <SDL_ttf.h>
#include <tesli/converts.h>

#include <unistd.h>

#include <cstdio>

SuiteTimerId t_id = 0;
SDL_sem *ap_sem = nullptr;

namespace {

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

// The track's timer and semaphore, removed in that order: the removal waits
// for a running callback, so none is using the semaphore afterwards.
void stop_poll_timer()
{
    if (t_id)
        suite_timer_remove(t_id);
    t_id = 0;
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

// The attributes file is saved after the frame that shows a volume key (the
// save syncs twice), and only when it would change: what it is known to hold,
// read at start or written last.
ApAttr attr_on_disk{};
bool attr_on_disk_known = false;
bool attr_save_pending = false;

bool same_record(const ApAttr &a, const ApAttr &b)
{
    return a.vol == b.vol && a.effect == b.effect && a.eq == b.eq && a.playmode == b.playmode &&
           a.reserved == b.reserved;
}

void save_attr_if_pending()
{
    if (!attr_save_pending)
        return;
    attr_save_pending = false;
    ApAttr record = ap_attr_to_write();
    if (attr_on_disk_known && same_record(record, attr_on_disk))
        return;
    if (WriteApAttr(AP_ATTR_FILE) == int(sizeof(ApAttr))) {
        attr_on_disk = record;
        attr_on_disk_known = true;
    }
}

void set_volume(int vol)
{
    ap_set_cur_vol(vol);
    sys_set_vol(vol);
    attr_save_pending = true;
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
    case SDLK_LEFT:
        if (key_long_press)
            key == SDLK_RIGHT ? onForward() : onBackward();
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

// The track keys: released after a hold they end the seek, after a press
// they change the track.
void on_key_up(SDLKey key, bool woke)
{
    if (key != SDLK_RIGHT && key != SDLK_LEFT)
        return;
    bool forward = key == SDLK_RIGHT;
    if (key_long_press)
        forward ? seek_front() : seek_back();
    else if (!woke)
        repeat_mod(forward ? 1 : 0, 1);
}

// The key loop's own state and its handling of one event.
struct KeyLoop {
    IdleRule idle;
    int eq_index = 0;
    bool woke = false;      // the key held now only switched the backlight on
    bool key_held = false;  // a key-down has reached the player and is not yet released
    bool leave = false;

    // True when the event may have changed what the screen shows.
    bool handle(const SDL_Event &event)
    {
        switch (event.type) {
        case SDL_KEYDOWN:
            if (idle.on_key_down(SDL_GetTicks())) {
                woke = true;
                return false;
            }
            if (key_held)
                key_long_press = 1;
            key_held = true;
            leave = on_key_down(event.key.keysym.sym, &eq_index);
            return true;
        case SDL_KEYUP:
            on_key_up(event.key.keysym.sym, woke);
            key_long_press = 0;
            woke = false;
            key_held = false;
            return true;
        case SDL_QUIT:
            // The engine is stopped as by the leave key, not left running.
            if (!isStop)
                onStop();
            leave = true;
            return false;
        default:
            return false;
        }
    }

    // Until when the loop may wait for an event: the next redraw, or the
    // dimming of a lit screen; briefly while a seek key is held.
    Uint32 wait_deadline(Uint32 redraw_time) const
    {
        if (key_long_press)
            return SDL_GetTicks() + EVENT_POLL_HELD_KEY_MS;
        return idle.wait_deadline(redraw_time);
    }
};

bool is_track_key(const SDL_Event &event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return false;
    return event.key.keysym.sym == SDLK_RIGHT || event.key.keysym.sym == SDLK_LEFT;
}

// Handles the events at the head of the queue as long as they are presses
// of the track keys (or events the loop ignores).
void take_queued_track_keys(KeyLoop &loop)
{
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 1) {
        bool ignored = event.type != SDL_KEYDOWN && event.type != SDL_KEYUP && event.type != SDL_QUIT;
        if (!ignored && !is_track_key(event))
            break;
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        loop.handle(event);
    }
}

}  // namespace

int ap_thread_open()
{
    if (!mpOpen(get_tmp_name()))
        return 0;
    mpSendCmd("get_time_length\n");
    isPlaying = 1;
    mp_reader_wake();
    isPause = 0;
    isStop = 0;
    set_seek_flag(0);
    last_show_time_pos = 0;
    ap_sem = SDL_CreateSemaphore(1);
    t_id = suite_timer_add(AP_POLL_INTERVAL_MS, ap_poll_time_cb, nullptr);
    return 1;
}

uint32_t ap_poll_time_cb(uint32_t interval, void *)
{
    if (!ap_sem)
        return interval;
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
    mp_reader_wake();
    sem_post();
    printf("end onplay  isplaying = %d\n", int(isPlaying));
}

void onStop()
{
    stop_poll_timer();
    puts("after remove timer!");
    mpClose();  // clears what the engine answered
    isPause = 0;
    isPlaying = 0;
    set_show_time_pos(0);
}

void onForward()
{
    int pos = get_show_time_pos();
    if (isStop == 0 && pos < time_length - 20) {
        set_seek_flag(1);
        set_show_time_pos(pos + 10);
    }
}

void onBackward()
{
    if (isStop)
        return;
    int pos = get_show_time_pos();
    if (pos > 0) {
        set_seek_flag(1);
        set_show_time_pos(pos > 10 ? pos - 10 : 0);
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
    // The held position, before answers may move it again.
    int target = get_show_time_pos();
    set_seek_flag(0);
    sem_wait();
    if (target >= time_length - 5) {
        sem_post();
        repeat_mod(1, 1);
        return;
    }
    send_seek(target);
    sem_post();
    if (isPause)
        onPlay();
}

void seek_back()
{
    if (isStop)
        return;
    int target = get_show_time_pos();
    set_seek_flag(0);
    sem_wait();
    if (target < 0) {
        target = 0;
        set_show_time_pos(0);
    }
    send_seek(target);
    sem_post();
    if (isPause)
        onPlay();
}

void ap_add_vol()
{
    int vol = ap_get_cur_vol() + 1;
    set_volume(vol > VOLUME_STEP_MAX ? VOLUME_STEP_MAX : vol);
}

void ap_dec_vol()
{
    int vol = ap_get_cur_vol() - 1;
    set_volume(vol < 0 ? 0 : vol);
}

void volume_init()
{
    // The stored step is not checked when the file is read: limited here,
    // so that the keys' steps cannot overflow.
    ap_set_cur_vol(volume_start(ap_attr ? ap_attr->vol : ap_get_cur_vol(), false));
}

int ap_video_init()
{
    return player_video_init(&screen_cache);
}

int ap_modules_init()
{
    int result = ap_init_attr();
    attr_save_pending = false;
    attr_on_disk_known = false;
    if (result == 0 && ap_read_sealed_attr(AP_ATTR_FILE) == int(sizeof(ApAttr))) {
        attr_on_disk = *ap_attr;
        attr_on_disk_known = true;
    }
    // The tables the lyrics are decoded with; the player never encodes.
    convert_init_decoding();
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
    KeyLoop loop;
    Uint32 now = SDL_GetTicks();
    Uint32 redraw_time = now;
    loop.idle.start(now);
    key_long_press = 0;
    change_flag = 0;
    SDL_EnableKeyRepeat(AP_KEY_REPEAT_DELAY_MS, AP_KEY_REPEAT_INTERVAL_MS);

    bool redraw_now = false;  // what the screen shows has changed
    for (;;) {
        // The engine played its track to the end: the play mode chooses
        // what comes next.
        if (mp_track_ended.exchange(0))
            repeat_mod(1, 0);
        if (change_flag == 1) {
            onStop();
            // Track keys pressed while the last engine started only move
            // the index: one engine starts, on the track they lead to.
            take_queued_track_keys(loop);
            change_flag = 0;
            ap_reload_lyrics();
            ap_thread_open();
            redraw_now = true;
        } else if (mp_engine_gone.exchange(0)) {
            // The engine died mid-track: reaped now, and the list shown as
            // ended; a next or previous key plays on from there.
            onStop();
            isStop = 1;
            redraw_now = true;
        }
        // A change is shown before the loop waits again; time and lyrics
        // move on at the 500 ms redraw, a held seek key on every pass. A
        // page that would look the same is not drawn again.
        now = SDL_GetTicks();
        if (redraw_now || key_long_press || tick_reached(now, redraw_time)) {
            settle_show_time_pos();
            ap_redraw_changed(screen);
            redraw_time = now + AP_POLL_INTERVAL_MS;
            redraw_now = false;
        }
        save_attr_if_pending();
        SDL_Event event;
        if (poll_event_until(&event, loop.wait_deadline(redraw_time)))
            redraw_now = loop.handle(event);
        now = SDL_GetTicks();
        loop.idle.on_pass(now);
        if (loop.leave) {
            save_attr_if_pending();
            return;
        }
    }
}

void ap_deinit_all()
{
    save_attr_if_pending();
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
    ap_free_screen_cache();
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

int ap_start(int argc, char **argv)
{
    program_select(PROGRAM_TUNOVA);
    ap_attr_save_current_volume();
    player_state_reset();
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
        // Without a "/" the argument has no folder: it is named instead.
        printf("tunova: nothing to play in %s\n", get_dir_name()[0] ? get_dir_name() : argv[1]);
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
