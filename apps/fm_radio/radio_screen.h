// The radio's pictures, texts and pages: main menu, headset note, station
// list and its menu, and the tuning frame with the frequency digits, scale
// and pointer.
#pragma once

#include <SDL.h>

// The station list's rows: their text, and the slot each row shows.
extern char list_row_text[40][20];
extern unsigned char list_slot_of_row[40];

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

void fm_load_pictures();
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
