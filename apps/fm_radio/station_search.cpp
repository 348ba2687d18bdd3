// The search menu, manual storing and the automatic search.
//
// During an automatic search two threads run. The search thread probes the
// tuner, writes the station slots, nFmListCurIndex and cur_freq, and draws
// the progress page; the main thread polls keys, dims the screen and reads
// the battery, and touches neither the tuner nor the list until it has
// joined the thread. SDL 1.2's video calls are not safe from two threads (the
// event pump and the screen update share the display's connection), so the
// thread draws the page into the screen surface and the main thread shows
// it; `screen_lock` keeps the two off the surface at the same time.
#include "station_search.h"

#include "battery_volume.h"
#include "clock.h"
#include "display_power.h"
#include "event_poll.h"
#include "list_menu.h"
#include "radio_loop.h"
#include "radio_screen.h"
#include "radio_state.h"
#include "radio_pages.h"
#include "sound_screen.h"
#include "station_store.h"
#include "tuner.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

std::atomic<int> search_done{0};

namespace {

std::atomic<bool> search_cancel{false};    // set by the main thread
std::atomic<bool> search_finished{false};  // set by the search thread as it ends
std::atomic<bool> frame_ready{false};      // a progress page waits to be shown
std::atomic<bool> search_running{false};
std::mutex screen_lock;

// The search thread's pauses, on the suite's clock (clock.h), in slices: a
// cancel ends a pause within one.
constexpr unsigned PAUSE_SLICE_MS = 10;

void pause_unless_cancelled(unsigned ms)
{
    for (unsigned left = ms; left > 0 && !search_cancel.load();) {
        unsigned slice = std::min(left, PAUSE_SLICE_MS);
        clock_sleep_ms(slice);
        left -= slice;
    }
}

void cancel_search() { search_cancel = true; }

void show_progress_page()
{
    if (!frame_ready.exchange(false))
        return;
    std::lock_guard<std::mutex> hold(screen_lock);
    sdlFlipScreen();
}

// Cancellation is looked at between two channels only: a probe, its page and
// its slot are always finished.
void fm_search_thread()
{
    nFmListCurIndex = 0;
    pstFmAttr->cur_index = -1;
    cur_freq = min_freq;
    int area = get_area();
    bool filled = false;
    while (cur_freq <= max_freq && !search_cancel.load()) {
        int found = radio_auto_frequency(cur_freq, area);
        fm_draw_search_progress(nFmListCurIndex);
        pause_unless_cancelled(cur_freq == max_freq ? SEARCH_LAST_PAUSE_MS : SEARCH_PAUSE_MS);
        if (found != 0) {
            pstInternalFmList[nFmListCurIndex].freq = cur_freq;
            if (++nFmListCurIndex == FM_LIST_COUNT) {
                filled = true;
                break;
            }
        }
        cur_freq += 100;
    }
    if (filled || !search_cancel.load())
        search_done = 1;
    search_finished = true;
    event_poll_wake();
}

}  // namespace

bool fm_search_running() { return search_running.load(); }

void fm_draw_search_menu()
{
    fm_draw_tuning_frame(cur_freq);
    sdl_draw_pic(180, 116, sub_background, screen);
    sdl_draw_pic(180, menu_cur == 0 ? 121 : 146, sub_focus, screen);
    sdlDrawText(20, 130, "CH 0", text_color);
    sdlDrawText_alignment(0, 121, radio_text(TEXT_MANUAL), text_color);
    sdlDrawText_alignment(0, 146, radio_text(TEXT_AUTO_SEARCH), text_color);
    sdlFlipScreen();
}

void fm_draw_manual_page(int slot)
{
    fm_draw_tuning_frame(cur_freq);
    sdlDrawText_alignment(0, 80, radio_text(menu_cur == 0 ? TEXT_MANUAL : TEXT_AUTO_SEARCH), text_color);
    fm_draw_channel_number(slot);
    fm_draw_freq_digits(cur_freq);
    fm_draw_digit_frame(cur_freq, adjust_digit);
    sdlFlipScreen();
}

void fm_draw_search_progress(int count)
{
    {
        std::lock_guard<std::mutex> hold(screen_lock);
        fm_draw_tuning_frame(cur_freq);
        sdlDrawText_alignment(0, 80, radio_text(TEXT_SEARCHING), text_color);
        fm_draw_channel_number(count);
        fm_draw_freq_digits(cur_freq);
        frame_ready = true;
    }
    event_poll_wake();  // the main thread shows it
}

void fm_search_menu()
{
    cur_freq = min_freq;
    SetMenuCount(2);
    SetCurIndex(0);
    fm_draw_search_menu();
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    RadioLoop loop(fm_draw_search_menu, false, true);
    for (;;) {
        switch (loop.next_key()) {
        case SDLK_DOWN:
            AddMenuIndex();
            fm_draw_search_menu();
            break;
        case SDLK_UP:
            ReduceMenuIndex();
            fm_draw_search_menu();
            break;
        case SDLK_LCTRL:
            if (GetCurIndex() == 0)
                fm_manual_store();
            else
                fm_auto_search();
            return;
        case SDLK_LALT:
        case KEY_QUIT:
            return;
        default:
            break;
        }
    }
}

void fm_manual_store()
{
    int slot = 0;          // the next slot to fill
    int last_stored = 0;   // the same frequency twice is stored once
    fm_draw_manual_page(slot);
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    RadioLoop loop([&] { fm_draw_manual_page(slot); }, false, true);
    for (;;) {
        int key = loop.next_key();
        switch (key) {
        case SDLK_UP:  // down in frequency, as on the listening page
        case SDLK_DOWN:
            cur_freq = fm_freq_step(cur_freq, adjust_digit, key == SDLK_DOWN);
            fmListenTmpRadio(cur_freq);
            fm_draw_manual_page(slot);
            break;
        case SDLK_RIGHT:
            adjust_digit = (adjust_digit + 1) % 3;
            fm_draw_manual_page(slot);
            break;
        case SDLK_LEFT:
            adjust_digit = (adjust_digit + 2) % 3;
            fm_draw_manual_page(slot);
            break;
        case SDLK_LCTRL:
            if (cur_freq == last_stored)
                break;
            pstInternalFmList[slot].freq = cur_freq;
            last_stored = cur_freq;
            if (++slot == FM_LIST_COUNT) {
                fmRadioClose();
                return;
            }
            fm_draw_manual_page(slot);
            break;
        case SDLK_LALT:
            fmRadioClose();
            adjust_digit = 0;
            return;
        case KEY_QUIT:
            return;
        default:
            break;
        }
    }
}

void fm_auto_search()
{
    fmRadioOpen();
    sys_set_fm_mute(0);
    set_cpu_freq(216);
    for (int i = 0; i < FM_LIST_COUNT; ++i)
        fm_clear_slot(i);

    search_cancel = false;
    search_finished = false;
    frame_ready = false;
    std::thread searcher;
    try {
        searcher = std::thread(fm_search_thread);
        search_running = true;
    } catch (const std::system_error &e) {
        // Without its thread the search would never end: it ends at once.
        printf("can not start the search: %s\n", e.what());
        search_finished = true;
    }

    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    while (!search_finished.load()) {
        show_progress_page();
        // Woken by a key, by the search thread (a page to show, or its end),
        // at the battery tick or when the screen is due to dim.
        SDL_Event event;
        bool got = poll_event_until(&event, fm_idle.wait_deadline(check_bat_time.wait_deadline()));
        Uint32 now = SDL_GetTicks();
        // A quit event ends the search as its keys do, and then the program.
        if (got && event.type == SDL_QUIT) {
            fm_quitting = true;
            break;
        }
        if (got && event.type == SDL_KEYDOWN && !fm_idle.on_key_down(now)) {
            SDLKey key = event.key.keysym.sym;
            if (key == SDLK_LCTRL || key == SDLK_LALT)
                break;
        }
        fm_idle.on_pass(now);
        fm_battery_tick(check_bat_time, nullptr);  // the search thread draws it
    }
    if (searcher.joinable()) {
        cancel_search();
        searcher.join();
        search_running = false;
    }
    show_progress_page();
    fmRadioClose();
}
