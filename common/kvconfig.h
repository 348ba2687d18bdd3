// Key-value configuration files: a text file of key=value lines kept in
// memory as a fixed table of string pairs, written back whole.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr int CFG_MAX_PAIRS = 128;
// No key or value longer than this is kept; longer ones are cut.
constexpr int CFG_MAX_TEXT = 254;

// Pairs 0 .. count-1 are in use; both strings of a pair are owned by the
// table. Keys are unique and keep the position where they first appeared.
struct config_file_struct {
    char *keys[CFG_MAX_PAIRS];
    char *values[CFG_MAX_PAIRS];
    int count;  // 0 after initialisation, -1 after freeing
};

void cfg_init_config_file_struct(config_file_struct *cf);
// 0 if the file can be opened for reading, -1 if not.
int cfg_check_config_file(const char *path);
// Adds every pair of the file to the table (pairs already there stay; keys in
// both take the file's value). 0, or -2 when the file cannot be opened.
int cfg_read_config_file(config_file_struct *cf, const char *path);
// The parser behind cfg_read_config_file, over `size` bytes of text.
void cfg_parse_config_text(config_file_struct *cf, const char *text, size_t size);
// The stored value of `key` (owned by the table), or null.
char *cfg_get_key_value(const config_file_struct &cf, const char *key);
// 0 when the pair was added or its value replaced; -1 when the key is new and
// the table is full.
int cfg_add_key(config_file_struct *cf, const char *key, const char *value);
// Writes "key=value\n" per pair in table order, replacing the file whole (a
// failure leaves the old file). 0, or -1 (reported) when the file cannot be
// created or written.
int cfg_write_config_file(config_file_struct *cf, const char *path);
// The writer behind cfg_write_config_file: 0, or -1 after a failed write
// (reported; later pairs are not written).
int cfg_write_config_stream(const config_file_struct *cf, FILE *f);
// Frees every pair and sets count to -1.
void cfg_free_config_file_struct(config_file_struct *cf);
