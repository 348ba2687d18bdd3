#include "radio_loop.h"

#include "battery_volume.h"
#include "clock.h"
#include "display_power.h"
#include "event_poll.h"
#include "radio_pages.h"
#include "radio_screen.h"
#include "radio_state.h"
#include "station_store.h"
#include "tuner.h"

namespace {

constexpr Uint32 NOTE_MS = 1000;
// How often a loop that watches the headphones looks at them while no key
// comes: a pulled plug silences the radio within this time.
constexpr Uint32 HEADPHONE_WATCH_MS = 100;

}  // namespace

void fm_show_hp_note()
{
    fm_draw_hp_note();
    clock_sleep_ms(NOTE_MS);
}

RadioLoop::RadioLoop(std::function<void()> redraw, bool listening, bool watch_headphones)
    : redraw_(std::move(redraw)), listening_(listening), watch_headphones_(watch_headphones)
{
}

int RadioLoop::next_key()
{
    if (fm_quitting)
        return KEY_QUIT;
    // The wait ends with a key, at the next battery tick, when the screen is
    // due to dim, or when the headphones are to be looked at again.
    Uint32 deadline = fm_idle.wait_deadline(check_bat_time.wait_deadline());
    if (watch_headphones_ && tick_reached(deadline, SDL_GetTicks() + HEADPHONE_WATCH_MS))
        deadline = SDL_GetTicks() + HEADPHONE_WATCH_MS;
    SDL_Event event;
    int key = KEY_NONE;
    if (poll_event_until(&event, deadline)) {
        if (event.type == SDL_QUIT) {
            fm_quitting = true;
            return KEY_QUIT;
        }
        if (event.type == SDL_KEYDOWN) {
            Uint32 now = SDL_GetTicks();
            if (!listening_) {
                set_cpu_freq(144);
                check_bat_time.restart();
            }
            // A key on a dark screen only lights it; this pass ends here.
            if (fm_idle.on_key_down(now))
                return KEY_NONE;
            key = event.key.keysym.sym;
        }
    }
    periodic();
    return key;
}

void RadioLoop::periodic()
{
    Uint32 now = SDL_GetTicks();
    fm_idle.on_pass(now);
    if (fm_battery_tick(check_bat_time, redraw_) && !listening_)
        set_cpu_freq(144);
    if (!watch_headphones_)
        return;
    int h = get_hp_state();
    if (h == 0 && hp_last_ != 0) {
        radio_set_volume(0);
        fm_show_hp_note();
    } else if (h == 1 && hp_last_ != 1) {
        radio_set_volume(fmGetVolume());
    }
    hp_last_ = h;
}
