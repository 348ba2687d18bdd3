// The FM radio: a main menu (listen, station list, rebuild the list), the
// station list with its per-station menu, and the listening page with the
// frequency in large digits. Each page has its own key loop and returns to
// the page it came from.
#pragma once

#include "radio_loop.h"
#include "radio_screen.h"
#include "radio_state.h"

// ---- Loops (radio.cpp) ----

void fm_main_loop();
void fm_station_list_loop();
void fm_listen_loop();

// Everything up to the main loop; 0, or the exit status when the program
// cannot go on.
int fm_radio_start();
// Everything after the main loop.
void fm_radio_end();
int fm_radio_main(int argc, char **argv);
