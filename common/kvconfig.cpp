#include "kvconfig.h"

#include "kernel_controls.h"
#include "regular_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Keys are compared over at most this many characters.
constexpr size_t KEY_COMPARE = 255;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

int find_key(const config_file_struct &cf, const char *key)
{
    for (int i = 0; i < cf.count; i++)
        if (strncmp(cf.keys[i], key, KEY_COMPARE) == 0)
            return i;
    return -1;
}

}  // namespace

void cfg_init_config_file_struct(config_file_struct *cf) { cf->count = 0; }

int cfg_check_config_file(const char *path)
{
    int fd = open_regular_file(path);
    if (fd < 0)
        return -1;
    kc_close(fd);
    return 0;
}

int cfg_read_config_file(config_file_struct *cf, const char *path)
{
    char *text = nullptr;
    long n = read_regular_file(path, &text);
    if (n < 0) {
        puts("config: Cannot open config file!");
        return -2;
    }
    cfg_parse_config_text(cf, text, size_t(n));
    free(text);
    return 0;
}

void cfg_parse_config_text(config_file_struct *cf, const char *text, size_t size)
{
    const char *p = text;
    const char *end = text + size;
    char key[CFG_MAX_TEXT + 1];
    char value[CFG_MAX_TEXT + 1];

    while (p < end) {
        while (p < end && (is_blank(*p) || is_line_end(*p)))
            p++;
        if (p == end)
            break;
        if (*p == '#') {
            while (p < end && !is_line_end(*p))
                p++;
            continue;
        }

        size_t key_len = 0;
        while (p < end && key_len < CFG_MAX_TEXT && !is_blank(*p) && !is_line_end(*p) && *p != '=')
            key[key_len++] = *p++;
        key[key_len] = '\0';
        // A key that ended at a blank or a line end, or was cut, looks for
        // its "=" further on, across lines if need be.
        while (p < end && *p != '=')
            p++;
        if (p == end)
            break;
        p++;

        while (p < end && is_blank(*p))
            p++;
        // An over-long value is cut; what follows starts the next entry.
        size_t value_len = 0;
        while (p < end && value_len < CFG_MAX_TEXT && !is_line_end(*p))
            value[value_len++] = *p++;
        value[value_len] = '\0';

        if (key[0] != '\0')
            cfg_add_key(cf, key, value);
    }
}

char *cfg_get_key_value(const config_file_struct &cf, const char *key)
{
    int i = find_key(cf, key);
    return i < 0 ? nullptr : cf.values[i];
}

int cfg_add_key(config_file_struct *cf, const char *key, const char *value)
{
    // The key is cut before the lookup, so that an over-long key added twice
    // still names one pair.
    char *new_key = strndup(key, CFG_MAX_TEXT);
    char *new_value = strndup(value, CFG_MAX_TEXT);
    int i = new_key ? find_key(*cf, new_key) : -1;
    if (i < 0) {
        // A full table, or one that is not initialised, takes no new key.
        if (cf->count < 0 || cf->count >= CFG_MAX_PAIRS || !new_key || !new_value) {
            free(new_key);
            free(new_value);
            return -1;
        }
        i = cf->count++;
    } else {
        if (!new_value) {
            free(new_key);
            return -1;
        }
        free(cf->keys[i]);
        free(cf->values[i]);
    }
    cf->keys[i] = new_key;
    cf->values[i] = new_value;
    return 0;
}

int cfg_write_config_stream(const config_file_struct *cf, FILE *f)
{
    // Each line is written whole, however long the pair.
    std::string line;
    for (int i = 0; i < cf->count; i++) {
        line.assign(cf->keys[i]).append("=").append(cf->values[i]).append("\n");
        if (kc_fwrite(line.data(), 1, line.size(), f) != line.size()) {
            puts("config: ERROR: Failed writing configuration file.");
            return -1;
        }
    }
    if (kc_fflush(f) != 0) {
        puts("config: ERROR: Failed writing configuration file.");
        return -1;
    }
    return 0;
}

int cfg_write_config_file(config_file_struct *cf, const char *path)
{
    FILE *f = kc_fopen(path, "w");
    if (!f) {
        printf("config: Failed opening %s for write access.\n", path);
        return -1;
    }
    cfg_write_config_stream(cf, f);
    fclose(f);
    return 0;
}

void cfg_free_config_file_struct(config_file_struct *cf)
{
    for (int i = 0; i < cf->count; i++) {
        free(cf->keys[i]);
        free(cf->values[i]);
        cf->keys[i] = nullptr;
        cf->values[i] = nullptr;
    }
    cf->count = -1;
}
