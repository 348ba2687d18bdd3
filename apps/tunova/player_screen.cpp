#include "player_screen.h"

#include "ap_attr.h"
#include "battery_volume.h"
#include "kernel_controls.h"
#include "lyrics.h"
#include "player_state.h"
#include "playlist.h"
#include "settings.h"
#include "sound_screen.h"

#include <tesli/converts.h>

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

SDL_Surface *background = nullptr;
SDL_Surface *disc_face = nullptr;
SDL_Surface *speaker_face = nullptr;
SDL_Surface *bottom_face = nullptr;
SDL_Surface *circle_face = nullptr;
SDL_Surface *play_face = nullptr;
SDL_Surface *pause_face = nullptr;
SDL_Surface *stop_face = nullptr;
SDL_Surface *progress_back_face = nullptr;
SDL_Surface *progress_front_face = nullptr;
SDL_Surface *bat_change_face = nullptr;
SDL_Surface *bat_null_face = nullptr;
SDL_Surface *bat_full_face = nullptr;
SDL_Surface *all_cycle = nullptr;
SDL_Surface *order_play = nullptr;
SDL_Surface *random_play = nullptr;
SDL_Surface *one_cycle = nullptr;
SDL_Surface *one_play = nullptr;
TTF_Font *main_font = nullptr;
SDL_Color *text_color = nullptr;
int lang_value = 0;

SDL_Surface *screen_cache = nullptr;
SDL_Surface *screen_cache_shown = nullptr;
int bg_compose_flag = 1;

namespace {

int ipu_fd = -1;

SDL_Color white = {255, 255, 255, 0};

const char *const ELLIPSIS = "\xe2\x80\xa6";  // U+2026

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool same_format(const SDL_Surface *a, const SDL_Surface *b)
{
    if (!a || !b)
        return false;
    const SDL_PixelFormat *f = a->format, *g = b->format;
    return f->BitsPerPixel == g->BitsPerPixel && f->Rmask == g->Rmask && f->Gmask == g->Gmask &&
           f->Bmask == g->Bmask && f->Amask == g->Amask;
}

int text_width(TTF_Font *font, const std::string &utf8)
{
    int w = 0, h = 0;
    return font && TTF_SizeUTF8(font, utf8.c_str(), &w, &h) == 0 ? w : 0;
}

// Everything ap_ui_init loads after the background, in loading order.
const struct {
    SDL_Surface **face;
    const char *path;
} PICTURES[] = {
    {&disc_face, "/usr/local/apps/tunova/res/zhuangshi.png"},
    {&speaker_face, "/usr/local/apps/tunova/res/AudioSpeaker.png"},
    {&bottom_face, "/usr/local/apps/tunova/res/bottommp3.png"},
    {&circle_face, "/usr/local/apps/tunova/res/circle.png"},
    {&play_face, "/usr/local/apps/tunova/res/play.png"},
    {&pause_face, "/usr/local/apps/tunova/res/pause.png"},
    {&stop_face, "/usr/local/apps/tunova/res/stop.png"},
    {&progress_back_face, "/usr/local/apps/tunova/res/pdp.png"},
    {&progress_front_face, "/usr/local/apps/tunova/res/pdu.png"},
    {&bat_change_face, "/usr/local/apps/tunova/res/charge_b.png"},
    {&bat_null_face, "/usr/local/apps/tunova/res/batzero_b.png"},
    {&bat_full_face, "/usr/local/apps/tunova/res/batfull_b.png"},
    {&all_cycle, "/usr/local/apps/tunova/res/AudioAllCycle.png"},
    {&order_play, "/usr/local/apps/tunova/res/shunxu.png"},
    {&random_play, "/usr/local/apps/tunova/res/AudioRadomPly.png"},
    {&one_cycle, "/usr/local/apps/tunova/res/AudioSingleCycle.png"},
    {&one_play, "/usr/local/apps/tunova/res/danqu.png"},
};

// The icon of a play mode, by mode number.
SDL_Surface *const *const MODE_ICONS[] = {&all_cycle, &order_play, &random_play, &one_cycle, &one_play};

int width_of(const SDL_Surface *s) { return s ? s->w : 0; }
int height_of(const SDL_Surface *s) { return s ? s->h : 0; }

void free_surface(SDL_Surface *&s)
{
    if (s)
        SDL_FreeSurface(s);
    s = nullptr;
}

void compose_background(SDL_Surface *target)
{
    sdl_draw_pic(0, 0, background, target);
    sdl_draw_pic(0, 0, disc_face, target);
    sdl_draw_pic(440, 30, speaker_face, target);
    sdl_draw_pic(0, SCREEN_HEIGHT - height_of(bottom_face), bottom_face, target);
    // Every icon takes the place of the first one.
    int mode = get_ap_playmode();
    if (mode >= 0 && mode < PLAYMODE_COUNT)
        sdl_draw_pic((SCREEN_WIDTH - width_of(all_cycle)) / 2, 30, *MODE_ICONS[mode], target);
}

// Columns [x0, x0 + w) of a picture's first AP_BAR_H rows, placed at (x, y).
void draw_columns(SDL_Surface *face, int x0, int w, int x, int y, SDL_Surface *target)
{
    if (!face || w <= 0)
        return;
    SDL_Rect part;
    init_rect(&part, x0, 0, w, AP_BAR_H);
    SDL_Rect at;
    init_rect(&at, x, y, 0, 0);
    blitSurface(face, &part, target, &at);
}

void draw_progress(int pos, int len, SDL_Surface *target)
{
    int played = 0;
    int knob_x = 0;
    ap_progress_geometry(pos, len, &played, &knob_x);
    draw_columns(progress_back_face, played, AP_BAR_W - played, AP_BAR_X + played, AP_BAR_Y, target);
    draw_columns(progress_front_face, 0, played, AP_BAR_X, AP_BAR_Y, target);
    sdl_draw_pic(knob_x, AP_KNOB_Y, circle_face, target);
}

void draw_centred(SDL_Surface *text, int y, SDL_Surface *target)
{
    sdl_draw_pic((SCREEN_WIDTH - text->w) / 2, y, text, target);
}

// One lyric line, centred: at y_one when it fits, else in two halves at
// y_first and y_second. False when there is no text to show.
bool draw_lyric(uint16_t *line, const SDL_Color *color, int y_one, int y_first, int y_second, SDL_Surface *target)
{
    if (!line)
        return false;
    // Room for the longest line: three bytes per character and the zero.
    uint8_t utf8[(LRC_TEXT_MAX + 1) * 3 + 1];
    if (UnicodeToUtf8(line, utf8) <= 0)
        return false;
    const char *text = reinterpret_cast<const char *>(utf8);
    SDL_Surface *whole = draw_text(text, main_font, color);
    if (!whole)
        return true;
    if (whole->w <= AP_LYRIC_MAX_W) {
        draw_centred(whole, y_one, target);
        SDL_FreeSurface(whole);
        return true;
    }
    SDL_FreeSurface(whole);
    size_t second = 0;
    size_t cut = ap_lyric_split(text, &second);
    std::string halves[2] = {std::string(text, cut), std::string(text + second)};
    const int ys[2] = {y_first, y_second};
    for (int i = 0; i < 2; i++) {
        size_t fits = ap_lyric_fit(halves[i].c_str(), main_font, AP_LYRIC_ROW_W);
        if (fits < halves[i].size())
            halves[i] = halves[i].substr(0, fits) + ELLIPSIS;
        SDL_Surface *half = draw_text(halves[i].c_str(), main_font, color);
        if (half) {
            draw_centred(half, ys[i], target);
            SDL_FreeSurface(half);
        }
    }
    return true;
}

void draw_lyrics(int pos, SDL_Surface *target)
{
    if (lrc_flag != 0)
        return;
    if (!draw_lyric(get_lyric_by_time(pos), &white, 70, 70, 90, target))
        return;
    draw_lyric(get_lyric_by_next_time(), text_color, 140, 120, 140, target);
}

const char *base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Everything a redraw shows besides the static background.
struct Frame {
    int battery, index, total, volume;
    int pos, length;
    const SDL_Surface *state;
    int lyrics;
    const uint16_t *lyric, *next_lyric;

    bool operator==(const Frame &o) const
    {
        return battery == o.battery && index == o.index && total == o.total && volume == o.volume &&
               pos == o.pos && length == o.length && state == o.state &&
               lyrics == o.lyrics && lyric == o.lyric && next_lyric == o.next_lyric;
    }
};

Frame last_frame;
bool last_frame_valid = false;

SDL_Surface *state_icon() { return isStop == 1 ? stop_face : isPlaying == 0 ? pause_face : play_face; }

Frame frame_at(int pos, int length)
{
    Frame f = {get_bat_val(), get_cur_index(), get_total_num(), ap_get_cur_vol(), pos, length, state_icon(),
               lrc_flag, nullptr, nullptr};
    if (lrc_flag == 0) {
        f.lyric = get_lyric_by_time(pos);
        f.next_lyric = get_lyric_by_next_time();
    }
    return f;
}

}  // namespace

void ap_progress_geometry(int pos, int len, int *played, int *knob_x)
{
    if (len > 0 && pos >= 0) {
        // In 64 bits: a long track's position times 420 passes an int.
        *played = int(static_cast<long long>(pos) * AP_BAR_W / len);
        *knob_x = int(static_cast<long long>(pos) * 405 / len) + 20;
    } else {
        *played = 0;
        *knob_x = 20;
    }
}

void ap_time_text(char *buf, size_t size, int pos, int len)
{
    char elapsed[32];
    char total[32];
    snprintf(elapsed, sizeof elapsed, "%02d:%02d:%02d", pos / 3600, pos / 60 % 60, pos % 60);
    snprintf(total, sizeof total, "%02d:%02d:%02d", len / 3600, len / 60 % 60, len % 60);
    snprintf(buf, size, "%s  /  %s", elapsed, total);
}

void ap_track_text(char *buf, size_t size, int index, int total)
{
    snprintf(buf, size, "%02d/%02d", index + 1, total);
}

size_t ap_lyric_split(const char *utf8, size_t *second)
{
    const size_t middle = strlen(utf8) / 2;
    for (size_t at = middle; at > 0; at--)
        if (utf8[at] == ' ') {
            *second = at + 1;
            return at;
        }
    size_t cut = middle;
    while (cut > 0 && continuation_byte(utf8[cut]))
        cut--;
    *second = cut;
    return cut;
}

size_t ap_lyric_fit(const char *utf8, TTF_Font *font, int max_w)
{
    const std::string text = utf8;
    if (text_width(font, text) <= max_w)
        return text.size();
    // The widths grow with the length: the longest start that fits, by
    // halving over the character boundaries.
    std::vector<size_t> ends;
    for (size_t at = 1; at < text.size(); at++)
        if (!continuation_byte(text[at]))
            ends.push_back(at);
    size_t lo = 0, hi = ends.size();  // ends[0 .. lo) fit, ends[hi ..) do not
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (text_width(font, text.substr(0, ends[mid]) + ELLIPSIS) <= max_w)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? 0 : ends[lo - 1];
}

void ap_ui_init()
{
    lang_value = get_sys_language();
    background = load_image(AP_MUSIC_BACKGROUND);
    if (!background)
        background = load_image(get_sys_background_dir());
    for (const auto &p : PICTURES)
        *p.face = load_image(p.path);
    main_font = load_font(AP_FONT, AP_FONT_SIZE);
    text_color = get_sys_text_color();
    bg_compose_flag = 1;
    last_frame_valid = false;
}

int ap_redraw_changed(SDL_Surface *screen)
{
    if (screen && last_frame_valid && frame_at(last_show_time_pos, time_length) == last_frame)
        return 0;
    draw_ap_cartoon(screen);
    return 1;
}

void draw_ap_cartoon(SDL_Surface *screen)
{
    if (!screen) {
        puts("create screen failed!");
        return;
    }
    if (screen_cache) {
        if (bg_compose_flag) {
            compose_background(screen_cache);
            bg_compose_flag = 0;
            free_surface(screen_cache_shown);
            // The same conversion a blit of the cache makes, once.
            screen_cache_shown = convert_to_format(screen_cache, screen->format);
        }
        sdl_draw_pic(0, 0, same_format(screen_cache_shown, screen) ? screen_cache_shown : screen_cache, screen);
    } else {
        // Without a cache the static part is drawn afresh every time.
        compose_background(screen);
    }

    draw_battery_gauge(get_bat_val(), 440, 5, bat_null_face, bat_full_face, bat_change_face, screen);
    char text[64];
    ap_track_text(text, sizeof text, get_cur_index(), get_total_num());
    sdl_draw_text(50, 30, main_font, text_color, text, screen);
    snprintf(text, sizeof text, "%02d", ap_get_cur_vol());
    sdl_draw_text(460, 28, main_font, &white, text, screen);
    const char *track = get_ap_cur_filename();
    if (track)
        sdl_draw_text_xmid(50, main_font, text_color, base_name(track), screen);

    // The engine's reader may answer the length meanwhile: this frame shows
    // one length throughout.
    int length = time_length;
    int pos = last_show_time_pos;
    ap_time_text(text, sizeof text, pos, length);
    sdl_draw_text(10, 263 - height_of(bottom_face), main_font, text_color, text, screen);

    sdl_draw_pic(7, 236, state_icon(), screen);
    draw_progress(pos, length, screen);
    draw_lyrics(pos, screen);
    SDL_Flip(screen);
    last_frame = frame_at(pos, length);
    last_frame_valid = true;
}

void ap_free_screen_cache()
{
    free_surface(screen_cache_shown);
    free_surface(screen_cache);
}

void ap_ui_deinit()
{
    free_surface(background);
    for (const auto &p : PICTURES)
        free_surface(*p.face);
}

void ap_deinit_font()
{
    if (main_font)
        TTF_CloseFont(main_font);
    main_font = nullptr;
}

int ipu_open()
{
    ipu_fd = kc_open("/dev/fb0", O_RDWR);
    if (ipu_fd < 0) {
        puts("can't open ipu device!");
        return -1;
    }
    return 0;
}

void ipu_close()
{
    if (ipu_fd < 0)
        return;
    kc_ioctl(ipu_fd, FBIO_IPU_CLOSE, nullptr);
    kc_close(ipu_fd);
    ipu_fd = -1;
}
