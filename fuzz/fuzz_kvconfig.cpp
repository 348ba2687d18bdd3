// Feeds any bytes to the key-value parser and checks the table it builds:
// at most 128 unique, non-empty keys, no text longer than 254 characters, and
// the written form reads back as the same table.
#include "kvconfig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok)
{
    if (!ok)
        abort();
}

void check_table(const config_file_struct &cf)
{
    check(cf.count >= 0 && cf.count <= CFG_MAX_PAIRS);
    for (int i = 0; i < cf.count; i++) {
        check(cf.keys[i][0] != '\0');
        check(strlen(cf.keys[i]) <= CFG_MAX_TEXT && strlen(cf.values[i]) <= CFG_MAX_TEXT);
        check(cfg_get_key_value(cf, cf.keys[i]) == cf.values[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    config_file_struct cf;
    cfg_init_config_file_struct(&cf);
    cfg_parse_config_text(&cf, reinterpret_cast<const char *>(data), size);
    check_table(cf);

    char *written = nullptr;
    size_t written_size = 0;
    FILE *f = open_memstream(&written, &written_size);
    check(f && cfg_write_config_stream(&cf, f) == 0);
    fclose(f);

    config_file_struct back;
    cfg_init_config_file_struct(&back);
    cfg_parse_config_text(&back, written, written_size);
    check(back.count == cf.count);
    for (int i = 0; i < cf.count; i++)
        check(strcmp(back.keys[i], cf.keys[i]) == 0 && strcmp(back.values[i], cf.values[i]) == 0);

    free(written);
    cfg_free_config_file_struct(&back);
    cfg_free_config_file_struct(&cf);
    check(cf.count == -1);
    return 0;
}
