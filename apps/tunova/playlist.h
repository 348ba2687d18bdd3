// The playlist: every playable file in the directory of the file the player
// was started with, and the play modes that choose the next track.
#pragma once

#include <cstddef>

constexpr int AP_PATH_SIZE = 1024;

enum {
    PLAYMODE_LOOP = 0,           // after the last, the first
    PLAYMODE_ORDER = 1,          // after the last, stop
    PLAYMODE_SHUFFLE = 2,
    PLAYMODE_SINGLE_REPEAT = 3,
    PLAYMODE_SINGLE = 4,         // stop after the track
    PLAYMODE_COUNT = 5,
};

// The play modes' names, by mode and language number.
extern const char *const playmode_names[PLAYMODE_COUNT][5];

// The playlist is the main thread's: it alone builds it, moves its index
// and rebuilds the current track's path.

// Builds the playlist from argv[0] (`argc` is not used).
void ap_filelist_init(int argc, char **argv);
void ap_deinit_filelist();

int get_total_num();
int get_cur_index();
// The folder of the file the player was started with, with its final "/"
// ("" when the path has none).
const char *get_dir_name();
const char *get_entry_name(int index);  // the name of entry `index`, or null
// Rebuilds the current track's path (the folder and the entry's name) for
// the current index and returns it.
char *get_tmp_name();
char *get_ap_cur_filename();  // the path as last built

// Move the current index and return it.
int get_next_node();        // wraps to 0 after the last
int get_next_node_order();  // does not wrap
int get_prev_node();        // wraps to the last before the first

// A track change: direction 1 next, 0 previous; manual 1 when the user asked,
// 0 when the track ended. Sets change_flag, or the stopped state.
void repeat_mod(int direction, int manual);

// The listing rules, on their own.
int ap_playable_name(const char *name);  // 1 when the extension passes the filter
// <0, 0, >0 as a sorts before, with, after b.
int ap_name_order(const char *a, bool a_is_dir, const char *b, bool b_is_dir);
