// The FM radio: a main menu (listen, station list, rebuild the list), the
// station list with its per-station menu, and the listening page with the
// frequency in large digits. Each page has its own key loop and returns to
// the page it came from.
#pragma once

#include "display_power.h"

#include <SDL.h>

#include <functional>

// ---- State ----

extern int adjust_mode;   // 1 while the listening page adjusts the frequency
extern int adjust_digit;  // 0 tenths of a MHz, 1 tens of MHz, 2 units of MHz
// The idle rule and the tick of the next battery re-read, shared by every
// loop.
extern IdleRule fm_idle;
extern Uint32 check_bat_time;
extern char list_row_text[40][20];
// True once a quit event has come (a shutdown's SIGTERM, the window closed):
// every page closes at once and the program ends with its normal save.
extern bool fm_quitting;
extern unsigned char list_slot_of_row[40];

// ---- Pictures and texts (radio_screen.cpp) ----

extern SDL_Surface *fm_pic, *bottom_background, *select_pic1, *select_pic0, *speaker, *point;
extern SDL_Surface *figure[10];
extern SDL_Surface *sub_background, *sub_focus;

enum RadioText {
    TEXT_RADIO,
    TEXT_LISTEN,
    TEXT_STATION_LIST,
    TEXT_UPDATE_LIST,
    TEXT_STATION,
    TEXT_MANUAL,
    TEXT_DELETE,
    TEXT_AUTO_SEARCH,
    TEXT_SEARCHING,
    TEXT_NO_STATION,
    TEXT_CONNECT_HEADSET,
    TEXT_NO_TUNER,
    TEXT_COUNT,
};
// The text in the current language.
const char *radio_text(RadioText id);

// ---- Pages (radio_screen.cpp) ----

// The pictures of the menu pages, which the first frame needs.
void fm_load_pictures();
// The pictures of the tuning page and its fixed frame, after the first frame.
void fm_load_tuning_pictures();
void fm_free_pictures();
void fm_draw_main_menu(int focus);
void fm_draw_hp_note();
// The note that the radio cannot run without its tuner: the background and
// "No radio tuner found!" centred at y NO_TUNER_Y.
void fm_draw_no_tuner();
constexpr int NO_TUNER_Y = 126;
// How long the note stays unless a key or a quit event ends it earlier.
constexpr Uint32 NO_TUNER_NOTE_MS = 3000;
void fm_draw_station_list();
void fm_draw_station_menu(int option);
// The frame of the listening page and of the search pages; no flip.
void fm_draw_tuning_frame(int khz);
void fm_draw_freq_digits(int khz);
// The frame around digit `digit` of the frequency, as the digits are placed.
void fm_draw_digit_frame(int khz, int digit);
// "CH" and two digits at the label's place.
void fm_draw_channel_number(int number);
void fm_draw_listen_page(int khz);

// Where the pages put things, for a frequency in kHz and the current band.
int fm_pointer_x(int khz);
// x of digit `digit` of the frequency frame (select_kuang2.png).
int fm_digit_frame_x(int khz, int digit);
// The text of a station list row: the four label characters (a byte that
// is no printable character shown as a space), a space, then the MHz value
// right-aligned in five characters ("CH01  87.5", "CH02 101.7").
void fm_list_row_text(char out[20], const char label[4], int khz);

// The frequency one step of `digit` up or down, wrapping at the band's ends.
int fm_freq_step(int khz, int digit, bool up);

// ---- Loops (radio.cpp) ----

constexpr int KEY_NONE = 0;
constexpr int KEY_QUIT = -1;

// The key loop rules every page of the radio shares: the wake-up check on
// every key-down, dimming, the 3-second battery re-read with its redraw,
// and the headphone watch where the page has it.
class RadioLoop {
public:
    RadioLoop(std::function<void()> redraw, bool listening, bool watch_headphones);
    // One pass: the key to act on, KEY_NONE, or KEY_QUIT (also at once on
    // every pass after a quit event).
    int next_key();

private:
    void periodic();

    std::function<void()> redraw_;
    bool listening_, watch_headphones_;
    int hp_last_ = 0;
};

void fm_main_loop();
void fm_station_list_loop();
void fm_listen_loop();

// Everything up to the main loop; 0, or the exit status when the program
// cannot go on.
int fm_radio_start();
// Everything after the main loop.
void fm_radio_end();
int fm_radio_main(int argc, char **argv);
