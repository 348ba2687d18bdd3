// The player's state flags and its volume step. The key loop, the SDL timer
// and the engine's output reader all read and write the flags, so each one is
// an atomic word.
#pragma once

#include <atomic>

extern std::atomic<int> isPlaying;    // 1 while the engine plays
extern std::atomic<int> isPause;      // 1 while the engine is paused
extern std::atomic<int> isStop;       // 1 once the playlist has run out
extern std::atomic<int> change_flag;  // 1: start the track at the current index

int getIsPlaying();
int getIsPause();
int getIsStop();

// The volume step 0..30 (20 until the attributes are applied).
int ap_get_cur_vol();
void ap_set_cur_vol(int vol);

// All of the above back to their start values.
void player_state_reset();
