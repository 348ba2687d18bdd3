#include "settings.h"

#include "crc.h"
#include "kernel_controls.h"
#include "program.h"
#include "regular_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const char *const DMENU_INI = "/usr/etc/dmenu/dmenu.ini";
constexpr size_t LANGUAGE_BYTES = 128;  // of the first line looked at
constexpr size_t THEME_OFFSET = 8;      // where the theme word starts

SDL_Color green = {0, 255, 0, 0};

void set_text(char (&field)[256], std::string_view value)
{
    size_t n = value.size() < sizeof field ? value.size() : sizeof field - 1;
    memcpy(field, value.data(), n);
    field[n] = '\0';
}

// The decimal number after the last space of the line, as atoi reads it.
int number_after_last_space(std::string_view line)
{
    size_t space = line.rfind(' ');
    std::string digits(line.substr(space == std::string_view::npos ? 0 : space + 1));
    long v = strtol(digits.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// A path from the first '/' after the key on.
size_t path_start(std::string_view line, size_t after_key) { return line.find('/', after_key); }

void apply_background(std::string_view line, size_t after_key)
{
    // Up to the end of the line, less its closing quote.
    size_t slash = path_start(line, after_key);
    if (slash != std::string_view::npos)
        set_text(bk_dir, line.substr(slash, line.size() - 1 > slash ? line.size() - 1 - slash : 0));
}

void apply_sound(std::string_view line, size_t after_key)
{
    // Up to the last quote after the path, or the end of the line.
    size_t slash = path_start(line, after_key);
    if (slash == std::string_view::npos)
        return;
    size_t quote = line.rfind('"');
    size_t end = quote != std::string_view::npos && quote > slash ? quote : line.size();
    set_text(sound_dir, line.substr(slash, end - slash));
}

void apply_font_color(std::string_view line, size_t after_key)
{
    size_t quote = line.find('"', after_key);
    if (quote == std::string_view::npos) {
        puts(" text color str cache_str1 is NULL!");
        return;
    }
    if (program_policy().announces_colour)
        puts("parse color string!");
    SDL_Color *colour = parse_color_string(std::string(line.substr(quote + 1)).c_str());
    if (colour) {
        free(sys_text_color);
        sys_text_color = colour;
    }
}

// One setting of the launcher's file: the key its line holds, how it starts
// (its default), how its line is applied and how the report shows it.
struct LauncherSetting {
    std::string_view key;
    void (*set_default)();
    void (*apply)(std::string_view line, size_t after_key);
    void (*report)();
};

// Tried in this order; the first key found on a line is the line's setting.
const LauncherSetting SETTINGS[] = {
    {"Background =", [] { set_text(bk_dir, "/usr/local/dmenu/wallpapers/wallp.png"); }, apply_background,
     [] { printf("bkground dir is %s\n", bk_dir); }},
    {"Sound =", [] { set_text(sound_dir, "usr/local/dmenu/resources/sounds/s2"); }, apply_sound,
     [] { printf("sound dir is %s\n", sound_dir); }},
    {"Bright =", [] { sys_bklight_level = 60; },
     [](std::string_view line, size_t) { sys_bklight_level = number_after_last_space(line); },
     [] { printf("sys bklight level is %d\n", sys_bklight_level); }},
    {"DimmerDelay =", [] { sys_bklight_time = 60; },
     [](std::string_view line, size_t) { sys_bklight_time = number_after_last_space(line); },
     [] { printf("sys bklight time is %d\n", sys_bklight_time); }},
    {"FontColor =",
     [] {
         free(sys_text_color);
         sys_text_color = nullptr;  // get_sys_text_color gives green
     },
     apply_font_color,
     [] {
         // A line without a usable colour leaves nothing to show.
         if (sys_text_color)
             printf("sys_text_color.r = %d sys_text_color.g = %d sys_text_color.b = %d\n", sys_text_color->r,
                    sys_text_color->g, sys_text_color->b);
     }},
    {"SndVol =", [] { sys_vol = 60; }, [](std::string_view line, size_t) { sys_vol = number_after_last_space(line); },
     [] { printf("sys  vol  is  %d\n", sys_vol); }},
};

void set_defaults()
{
    for (const LauncherSetting &setting : SETTINGS)
        setting.set_default();
}

void apply_line(std::string_view line)
{
    // The launcher's file is text: a NUL ends the line as far as it is read.
    line = line.substr(0, line.find('\0'));
    for (const LauncherSetting &setting : SETTINGS) {
        size_t at = line.find(setting.key);
        if (at == std::string_view::npos)
            continue;
        setting.apply(line, at + setting.key.size());
        if (program_policy().reports_settings)
            setting.report();
        return;
    }
}

}  // namespace

// Their start values are the settings' defaults, set below.
char bk_dir[256];
char sound_dir[256];
int sys_bklight_level;
int sys_bklight_time;
int sys_vol;
SDL_Color *sys_text_color = nullptr;

const char language_str[5][64] = {
    "\"zova\"", "\"zova_en\"", "\"zova_jap\"", "\"zova_spain\"", "\"zova_rus\"",
};

namespace {

// Before any program is selected the fields hold the defaults too.
const bool defaults_set = (set_defaults(), true);

const ProgramReset reset{set_defaults};

}  // namespace

void sys_parse_settings(const char *text, size_t len)
{
    size_t start = 0;
    for (;;) {
        const void *nl = start < len ? memchr(text + start, '\n', len - start) : nullptr;
        if (!nl) {
            if (program_policy().reports_settings)
                puts("tmp_buf is NULL!");
            apply_line(std::string_view(text + start, len - start));
            return;
        }
        size_t end = size_t(static_cast<const char *>(nl) - text);
        apply_line(std::string_view(text + start, end - start));
        start = end + 1;
    }
}

void sys_init()
{
    if (program_policy().checks_settings && dmenu_check_crc_file(DMENU_INI) != 0) {
        set_defaults();
        return;
    }
    set_defaults();
    // A file that cannot be read whole keeps the defaults.
    char *buf = nullptr;
    long size = read_regular_file(DMENU_INI, &buf);
    if (size == READ_FILE_NO_MEMORY)
        puts("malloc failed!");
    if (size > 0)
        sys_parse_settings(buf, size_t(size));
    free(buf);
}

const char *get_sys_background_dir() { return bk_dir; }
const char *get_sys_sound_dir() { return sound_dir; }
int get_sys_bklight() { return sys_bklight_level; }

int get_sys_bklight_time()
{
    long long ms = (long long)sys_bklight_time * 1000;
    if (ms > INT_MAX)
        return INT_MAX;
    if (ms < INT_MIN)
        return INT_MIN;
    return int(ms);
}

int get_sys_volume() { return sys_vol; }
SDL_Color *get_sys_text_color() { return sys_text_color ? sys_text_color : &green; }

SDL_Color *parse_color_string(const char *text)
{
    if (!text)
        text = "";
    unsigned int c[3] = {0, 0, 0};
    if (text[0] == '#') {
        sscanf(text, "#%2x%2x%2x", &c[0], &c[1], &c[2]);
    } else {
        int d[3] = {0, 0, 0};
        sscanf(text, text[0] == '(' ? "(%3d,%3d,%3d)" : "%3d,%3d,%3d", &d[0], &d[1], &d[2]);
        for (int i = 0; i < 3; ++i)
            c[i] = unsigned(d[i]);
    }
    SDL_Color *colour = static_cast<SDL_Color *>(malloc(sizeof(SDL_Color)));
    if (colour) {
        colour->r = Uint8(c[0] & 0xFF);
        colour->g = Uint8(c[1] & 0xFF);
        colour->b = Uint8(c[2] & 0xFF);
        colour->unused = 0;
    }
    return colour;
}

int sys_theme_language(const char *text, size_t len)
{
    std::string_view head(text, len < LANGUAGE_BYTES ? len : LANGUAGE_BYTES);
    head = head.substr(0, head.find('\n'));
    if (head.size() <= THEME_OFFSET)
        return -1;
    std::string_view theme = head.substr(THEME_OFFSET);
    theme = theme.substr(0, theme.find('\0'));
    for (int i = 0; i < 5; ++i)
        if (theme == language_str[i])
            return i;
    return -1;
}

int sys_parse_language(const char *text, size_t len)
{
    int language = sys_theme_language(text, len);
    return language < 0 ? LANG_CHINESE : language;
}

int sys_file_language(const char *path, int fallback)
{
    int fd = open_regular_file(path);
    if (fd < 0)
        return fallback;
    char buf[LANGUAGE_BYTES] = {};
    ssize_t got = read_up_to(fd, buf, sizeof buf);
    kc_close(fd);
    int language = got > 0 ? sys_theme_language(buf, size_t(got)) : -1;
    return language < 0 ? fallback : language;
}

int get_sys_language()
{
    if (dmenu_check_crc_file(DMENU_INI) != 0)
        return LANG_CHINESE;
    return sys_file_language(DMENU_INI, LANG_CHINESE);
}
