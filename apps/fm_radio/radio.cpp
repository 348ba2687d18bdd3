// The radio's start, its key loops and its end.
#include "radio.h"

#include "battery_volume.h"
#include "display_power.h"
#include "event_poll.h"
#include "list_menu.h"
#include "program.h"
#include "radio_pages.h"
#include "settings.h"
#include "sound_screen.h"
#include "station_search.h"
#include "station_store.h"
#include "tuner.h"

#include <cstdio>

namespace {

constexpr int MAIN_ROWS = 3;

const char *sys_background_dir = nullptr;

void reset_state()
{
    // A leftover value would steer the next run: with fm_quitting still true, next_key would
    // return KEY_QUIT on its first pass.
    menu_focus = adjust_mode = adjust_digit = 0;
    menu_cur = menu_top = menu_count = 0;
    fm_idle = IdleRule();
    check_bat_time = BatteryTick();
    radio_active = 0;
    search_done = 0;
    fm_quitting = false;
}

// Switches the tuner's audio on and runs the listening page.
void listen()
{
    sys_set_fm_mute(1);
    fm_draw_listen_page(cur_freq);
    fm_listen_loop();
}

void listen_item()
{
    // Only a reading of 1 goes on; a state that cannot be read gets the note as well.
    if (get_hp_state() != 1) {
        fm_show_hp_note();
        return;
    }
    if (fmProcListenRadio() == 1) {
        listen();
        return;
    }
    // No station in the band: build the list first, then play its first.
    fm_search_menu();
    // A search that was left by a quit or did not finish plays nothing. After a finished one the
    // second try can still fail, when no station was found in the band.
    if (!fm_quitting && search_done.load() == 1 && fmProcListenRadio() == 1)
        listen();
    search_done = 0;
}

void update_list_item()
{
    if (get_hp_state() != 1) {
        fm_show_hp_note();
        return;
    }
    fm_search_menu();
    search_done = 0;
}

// The per-station menu of the station list; its loop returns when it closes.
void station_menu()
{
    int option = 0;
    fm_draw_station_menu(option);
    // The lambda holds option by reference, so a redraw on a battery tick shows the row focused at
    // that moment. This loop does not watch the headphones, hence the check before playing below.
    RadioLoop loop([&] { fm_draw_station_menu(option); }, false, false);
    for (;;) {
        int key = loop.next_key();
        switch (key) {
        case SDLK_DOWN:
        case SDLK_UP:
            // With two rows up and down do the same: 0 becomes 1 and 1 becomes 0.
            option = 1 - option;
            fm_draw_station_menu(option);
            break;
        case SDLK_LALT:
        case KEY_QUIT:
            return;
        case SDLK_LCTRL:
            if (option == 0) {
                if (get_hp_state() != 1) {
                    fm_show_hp_note();
                    break;
                }
                // The focused row is not itself a slot number; list_slot_of_row translates it,
                // here and for the delete below.
                fmListenRadio(list_slot_of_row[menu_cur]);
                listen();
                return;
            }
            printf("----------count--------- = %d\n", menu_count);
            if (menu_count < 2) {
                puts("this is no list ,count is NULL!");
                pstFmAttr->cur_index = -1;
            }
            // Zero frequency is what marks a slot empty. The file changes only when the radio ends
            // and saves the list.
            pstInternalFmList[list_slot_of_row[menu_cur]].freq = 0;
            // Deleting the last row would leave the focus past the end: with 5 rows and row 4
            // focused, it moves to row 3.
            if (menu_cur == menu_count - 1)
                SetCurIndex(menu_count - 2);
            return;
        default:
            break;
        }
    }
}

// The clock and the loudness go back to where a normal end leaves them (the
// start raised the one and silenced the other), and the user reads why the
// radio does not come up until a key, a quit event or NO_TUNER_NOTE_MS.
void leave_without_tuner()
{
    if (sdlInit() == 0) {
        fm_load_pictures();
        fm_draw_no_tuner();
        start_flush_screen();
        Uint32 until = SDL_GetTicks() + NO_TUNER_NOTE_MS;
        SDL_Event event;
        // The deadline is fixed before the loop, so other events do not prolong the note.
        while (!tick_reached(SDL_GetTicks(), until))
            if (poll_event_until(&event, until) && (event.type == SDL_KEYDOWN || event.type == SDL_QUIT))
                break;
        stop_flush_screen();
        fm_free_pictures();
    }
    sdlDeinit();
    audiosd_close();
    write_mixer_volume(mixer_level_for_step(sys_volume_step()));
    set_cpu_freq(144);
    battery_deinit();
}

}  // namespace

void fm_main_loop()
{
    RadioLoop loop([] { fm_draw_main_menu(menu_focus); }, false, true);
    fm_main_page_loop(
        MAIN_ROWS, false, [&] { return loop.next_key(); },
        [](int row) {
            // Each page runs its own loop inside this call. The value returned ends the main loop
            // too when a page was left by a quit.
            if (row == 0) {
                listen_item();
            } else if (row == 1) {
                // Focus and top row are reset before the drawing, so the list opens at its
                // beginning.
                SetCurIndex(0);
                SetTopIndex(0);
                fm_draw_station_list();
                fm_station_list_loop();
            } else {
                update_list_item();
            }
            return !fm_quitting;
        },
        fm_draw_main_menu);
}

void fm_station_list_loop()
{
    RadioLoop loop(fm_draw_station_list, false, false);
    for (;;) {
        int key = loop.next_key();
        if (key == KEY_QUIT)
            return;
        // This test must come before the one for the empty list, or a pass that merely timed out
        // would close the page.
        if (key == KEY_NONE)
            continue;
        if (menu_count == 0)
            return;  // the empty list: any key goes back
        switch (key) {
        case SDLK_DOWN:
            AddMenuIndex();
            fm_draw_station_list();
            break;
        case SDLK_UP:
            ReduceMenuIndex();
            fm_draw_station_list();
            break;
        case SDLK_LALT:
            return;
        case SDLK_LCTRL:
            // The menu may have emptied a slot, so the list is drawn again whatever was chosen.
            station_menu();
            fm_draw_station_list();
            break;
        default:
            break;
        }
    }
}

// An adjustment left without the select key is dropped: the tuner goes back
// to the station, whose frequency the page shows when it opens again.
void drop_adjustment()
{
    if (adjust_mode != 1 || !fm_slot_valid(nFmListCurIndex))
        return;
    // The slot still holds the old frequency, as only the select key writes to it. If it holds
    // 98000 and the tuner was moved to 98300, the tuner goes back to 98000; if both agree, no
    // request is sent.
    int station = pstInternalFmList[nFmListCurIndex].freq;
    if (fm_in_band(station) && station != cur_freq)
        fmSetFreq(station);
}

void fm_listen_loop()
{
    adjust_mode = 0;
    // Counted once on entry: with fewer than two stations, left and right do nothing outside an
    // adjustment.
    bool few = fmGetChannelNum() < 2;
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    set_cpu_freq(144);
    RadioLoop loop([] { fm_draw_listen_page(cur_freq); }, true, true);
    for (;;) {
        int key = loop.next_key();
        bool adjusting = adjust_mode == 1;
        switch (key) {
        case SDLK_UP:
            // fmSetFreq clamps the stepped value, so an adjustment cannot leave the band.
            if (adjusting)
                fmSetFreq(fm_freq_step(cur_freq, adjust_digit, false));
            else
                fmVolumeAdd();
            break;
        case SDLK_DOWN:
            if (adjusting)
                fmSetFreq(fm_freq_step(cur_freq, adjust_digit, true));
            else
                fmVolumeSub();
            break;
        case SDLK_RIGHT:
            if (adjusting)
                adjust_digit = (adjust_digit + 1) % 3;
            else if (!few)
                fmChannelNext();
            break;
        // Adding 2 modulo 3 goes one digit back without a negative value: 0 becomes 2, 2 becomes
        // 1.
        case SDLK_LEFT:
            if (adjusting)
                adjust_digit = (adjust_digit + 2) % 3;
            else if (!few)
                fmChannelPrev();
            break;
        case SDLK_LCTRL:
            if (adjusting) {
                adjust_mode = 0;
                // The adjusted frequency replaces the one in the station's slot, so next and
                // previous will find it there.
                fmInternalFmListSet(nFmListCurIndex, cur_freq);
            } else {
                adjust_mode = 1;
            }
            break;
        case SDLK_LALT:
            // Must run before adjust_mode is cleared, since it does nothing unless an adjustment
            // is open.
            drop_adjustment();
            set_cpu_freq(144);
            adjust_digit = 0;
            adjust_mode = 0;
            return;
        case KEY_QUIT:
            drop_adjustment();
            adjust_mode = 0;
            return;
        default:
            // Skips the drawing below, so passes without a key handled here cost no redraw.
            continue;
        }
        fm_draw_listen_page(cur_freq);
    }
}

int fm_radio_start()
{
    program_select(PROGRAM_FM_RADIO);
    // Has to stand between program_select, which clears the ownership, and fmInit, which opens the
    // tuner only when it is set.
    fm_store_own_tuner();
    reset_state();
    puts("welcome to fm function!");
    radio_set_volume(0);
    set_cpu_freq(432);

    battery_init();
    sys_init();
    brightness_init();
    bat_value = GetBatteryVal();
    menu_focus = 0;
    lang_value = get_sys_language();
    sys_background_dir = get_sys_background_dir();
    text_color = get_sys_text_color();
    printf("sys dir = %s\n", sys_background_dir);

    // Without the tuner there are no records to work on, and nothing to
    // save: the radio cannot run.
    if (fmInit() != 0) {
        leave_without_tuner();
        return 1;
    }
    // The order matters: the file may change the area, the area sets the band limits, and the
    // numbering counts only stations within them.
    fmReadEternalData();
    fmSetFreqLimit();
    fmSetChannelName();

    if (sdlInit() != 0) {
        puts("fm main menu init fail!");
        // The records are released without saving.
        sdlDeinit();
        fmFini();
        battery_deinit();
        return 1;
    }
    fm_load_pictures();
    fm_draw_main_menu(0);
    start_flush_screen();
    set_cpu_freq(144);

    fm_idle.start(SDL_GetTicks());
    check_bat_time.restart();
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    return 0;
}

void fm_radio_end()
{
    audiosd_close();
    stop_flush_screen();
    battery_deinit();
    fm_free_pictures();
    // Saving comes before fmFini, which frees the records being written.
    fmWriteEternalData();
    fmFini();
    sdlDeinit();
    puts("quit fm function!");
}

int fm_radio_main(int, char **)
{
    int status = fm_radio_start();
    // A failed start has already released what it set up, so fm_radio_end must not run after it.
    if (status != 0)
        return status;
    fm_main_loop();
    fm_radio_end();
    return 0;
}
