// Building the station list: by hand, stepping through the band and storing
// frequencies one by one, or automatically, with a thread that probes every
// channel of the band and stores each one on which a station is received.
#pragma once

#include <atomic>

// 1 once an automatic search has walked the whole band (or filled the list);
// the main thread clears it after looking at it.
extern std::atomic<int> search_done;

// The pause after probing a channel, and after the band's last one.
constexpr unsigned SEARCH_PAUSE_MS = 50;
constexpr unsigned SEARCH_LAST_PAUSE_MS = 1000;

void fm_search_menu();
void fm_manual_store();
void fm_auto_search();
void fm_draw_search_menu();
void fm_draw_manual_page(int slot);
void fm_draw_search_progress(int count);

// True while a search thread exists (from its start until it is joined).
bool fm_search_running();
