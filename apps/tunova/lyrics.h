// Synchronised lyrics: an LRC file beside the track, parsed into timed lines
// of UCS-2 text sorted by time.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int LRC_TEXT_MAX = 255;    // characters of a timed line's text
constexpr int LRC_LIST_MAX = 2048;   // timed lines of a list

struct LrcItem {
    int32_t time;                        // whole seconds
    uint16_t text[LRC_TEXT_MAX + 1];     // zero-terminated
};

struct SequenceList {
    int count;
    void *items[LRC_LIST_MAX];
};

int create_sequence_list(SequenceList **list);           // 0, or -1
int sequence_list_add_item(SequenceList *list, void *item);  // 0, or -1 when full
void sequence_list_free(SequenceList *list);

// 0 exactly when lyrics are to be shown.
extern int lrc_flag;

// The track path with everything after its last "." replaced by "lrc"; the
// length of the result. `size` bounds the output buffer.
int get_lrc_file(char *lrc, const char *track, size_t size = 1024);
// Builds the lyric list from the file (a device path): the detected
// character set, or 0 (1 after a failed allocation) when nothing was built.
int lrcParse(const char *path);
SequenceList *get_lrc_list();
// The text of the line for second t, or null; remembers the line after it.
uint16_t *get_lyric_by_time(int t);
uint16_t *get_lyric_by_next_time();
void lrc_list_free();
