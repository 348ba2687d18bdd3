// The music player program: start-up and shut-down, the key loop, the
// player's operations (play, pause, stop, seek, volume, equaliser) and the
// 500 ms position request.
//
// Its files use one another in one direction only, each only those after it:
//   player -> player_screen -> playlist -> ap_attr -> player_state
//   player -> engine_bridge -> player_state
// (and player, player_screen -> lyrics). The player hands the bridge the
// track to play and acts on what the bridge reports; the screen reads the
// player's state and never writes it.
#pragma once

#include "suite_timer.h"

#include <SDL.h>

constexpr Uint32 AP_POLL_INTERVAL_MS = 500;  // position request and redraw
constexpr int AP_KEY_REPEAT_DELAY_MS = 500;
constexpr int AP_KEY_REPEAT_INTERVAL_MS = 240;
constexpr int AP_EQ_MAX = 7;

extern SuiteTimerId t_id;  // the current track's position timer, or 0
extern SDL_sem *ap_sem;   // serialises engine commands; null between tracks

// 1 when the current track was started, else 0 (nothing changed).
int ap_thread_open();
uint32_t ap_poll_time_cb(uint32_t interval, void *param);
void onPause();
void onPlay();
void onStop();
void onForward();
void onBackward();
void seek_front();
void seek_back();
void ap_add_vol();
void ap_dec_vol();
void volume_init();

int ap_video_init();    // 0, or 1 when SDL or the video mode fails
int ap_modules_init();  // the result of ap_init_attr: 0 or -1
void ap_reload_lyrics();
void ap_main_loop();
void ap_deinit_all();

// Start-up up to the key loop: greeting, clock, TV state, video and modules,
// playlist, lyrics, first frame, flush switch, the first track. 0 when the
// key loop may run; else everything set up has been released again.
int ap_start(int argc, char **argv);
// The whole program.
int tunova_main(int argc, char **argv);
