// File checksums: CRC-32 (reflected 0xEDB88320, initial value 0, no final
// inversion), stored least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

extern uint32_t *pcrc_table;

int crc_init();
void crc_deinit();
uint32_t calc_crc32(uint32_t start_crc, const unsigned char *addr, int size);
int check_file_crc(const char *filename);
int check_file_crc_new(const char *filename, const char *filename_crc);
int check_crc_file(const char *filename);
// check_crc_file in one read of the file, which also gives its first bytes,
// up to `size`, to `head`: their count in *got when the file passed (0, else
// 0 bytes and -1).
int check_crc_file_head(const char *filename, void *head, size_t size, size_t *got);
int dmenu_check_crc_file(const char *filename);
void add_crc_file(const char *filename);

// Saves `content` sealed with its checksum so that a power cut at any instant
// leaves either the old file or the new one: a temporary file of this save's
// own beside the target ("<filename>.tmp.<pid>.<n>", made new, never through
// a link, removed again when the save fails), written, synced, renamed over
// the target, and the folder synced. Two saves of one file at the same moment
// both succeed, and the file is then one of the two. A target that is a link
// is replaced by the file, and the link's target is left as it was: the save
// writes only inside the target's own folder, and only a rename within one
// folder replaces a file whole.
// 0 on success, -1 on failure.
int save_sealed_file(const char *filename, const void *content, size_t size);
// The same save without the seal: `content` then `tail` replace the file
// whole, or the old file stays. 0; -1 when the temporary file cannot be
// created; -2 when it cannot be written, synced or put in place.
int save_replacing_file(const char *filename, const void *content, size_t size, const void *tail = nullptr,
                        size_t tail_size = 0);
