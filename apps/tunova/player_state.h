// The player's state: its flags, its volume step and the track's time. The
// SDL timer and the engine's output reader read isPlaying, and the reader
// writes what the engine reported; everything else is the main thread's.
#pragma once

#include <atomic>

// Written by the main thread alone; atomic words, as the timer and the
// reader read isPlaying.
extern std::atomic<int> isPlaying;    // 1 while the engine plays
extern std::atomic<int> isPause;      // 1 while the engine is paused
extern std::atomic<int> isStop;       // 1 once the playlist has run out
extern std::atomic<int> change_flag;  // 1: start the track at the current index
// 1 once a key has been held long enough for a repeated key-down (key loop).
extern int key_long_press;

int getIsPlaying();
int getIsPause();
int getIsStop();

// The volume step 0..30 (20 until the attributes are applied).
int ap_get_cur_vol();
void ap_set_cur_vol(int vol);

// ---- The track's time, in whole seconds ----

// What the engine has answered on the current connection: written by the
// engine's output reader alone (the bridge clears both once the connection's
// reader has ended).
extern std::atomic<int> cur_time_pos;  // the last position answered
extern std::atomic<int> time_length;   // the length answered; 0 until then
// The reader's record of a position answer.
void report_time_pos(int pos);

// The main thread's own. show_time_pos is the position shown and the target
// of a seek: it follows the answers except while seek_flag is set (a seek key
// is held); the seek moves it instead.
int get_show_time_pos();
void set_show_time_pos(int pos);
int get_seek_flag();
void set_seek_flag(int flag);
// The position the redraw shows (settled just before it); 0 when a track
// starts.
extern int last_show_time_pos;
// The position to show: `pos` limited to `len`; a jump of more than 5 seconds
// from `last` is not shown unless the user is seeking.
int ap_shown_position(int pos, int len, int last, int seek_held);
// Settles the position the redraw about to be made shows: show_time_pos by
// ap_shown_position, kept as show_time_pos and last_show_time_pos. Returns it.
int settle_show_time_pos();

// All of the above back to their start values.
void player_state_reset();
