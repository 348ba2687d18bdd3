// The player attributes: volume step, sound field, equaliser and play mode,
// shared by the music player and the music settings through one sealed file.
#pragma once

#include <cstdint>

constexpr const char *AP_ATTR_FILE = "/usr/etc/ap/ap_attr.ini";

struct ApAttr {
    int32_t vol;       // 0..30
    int32_t effect;    // 0..5, kept but never applied
    int32_t eq;        // 0..7, kept but never applied
    int32_t playmode;  // 0..4
    int32_t reserved;
};
static_assert(sizeof(ApAttr) == 20, "the file holds five 32-bit fields");

extern ApAttr *ap_attr;  // null outside ap_init_attr .. ap_deinit_attr

// From now on a save stores the player's current volume step instead of the
// record's (the player, after program_select; every program_select ends it).
void ap_attr_save_current_volume();
int ap_init_attr();  // the defaults 15, 0, 0, 1, 0; 0, or -1
void ap_deinit_attr();
int ReadApAttr(const char *path);   // 20, or -1
// check_crc_file, then ReadApAttr when the file passed, in one read of the
// file (a damaged file is deleted): 20, or -1 (the defaults stay).
int ap_read_sealed_attr(const char *path);
int WriteApAttr(const char *path);  // 20, or -1
// The record as WriteApAttr would write it now (the player's volume in it
// after ap_attr_save_current_volume).
ApAttr ap_attr_to_write();

int get_ap_playmode();
int get_ap_effect();
int get_ap_eq();
void set_ap_eq(int index);
void set_ap_playmode(int mode);
