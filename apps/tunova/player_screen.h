// The music player's screen: one 480 x 272 page with the play-mode icon,
// battery, track number, volume, file name, time, play state, progress bar
// and two lines of lyrics, redrawn whole; its pictures and font.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>

// Pictures loaded by ap_ui_init (null when a file could not be loaded).
extern SDL_Surface *background;
extern SDL_Surface *disc_face;
extern SDL_Surface *speaker_face;
extern SDL_Surface *bottom_face;
extern SDL_Surface *circle_face;
extern SDL_Surface *play_face;
extern SDL_Surface *pause_face;
extern SDL_Surface *stop_face;
extern SDL_Surface *progress_back_face;
extern SDL_Surface *progress_front_face;
extern SDL_Surface *bat_change_face;
extern SDL_Surface *bat_null_face;
extern SDL_Surface *bat_full_face;
extern SDL_Surface *all_cycle;
extern SDL_Surface *order_play;
extern SDL_Surface *random_play;
extern SDL_Surface *one_cycle;
extern SDL_Surface *one_play;
extern TTF_Font *main_font;
extern SDL_Color *text_color;
extern int lang_value;

// The composed static part of the page (made by ap_video_init).
extern SDL_Surface *screen_cache;
// 1 until the static part has been composed into screen_cache.
extern int bg_compose_flag;
// screen_cache in the screen's own format, made once after composing: each
// redraw copies it instead of converting 24 bits to 16 again. Null until
// composed, or when it could not be made (the 24-bit cache is used then).
extern SDL_Surface *screen_cache_shown;
// Frees screen_cache and its copy.
void ap_free_screen_cache();

constexpr const char *AP_MUSIC_BACKGROUND = "/usr/etc/system/music.bmp";
constexpr const char *AP_FONT = "/usr/share/fonts/vx31.ttf";
constexpr int AP_FONT_SIZE = 15;

// The progress bar and its knob.
constexpr int AP_BAR_X = 27;
constexpr int AP_BAR_Y = 242;
constexpr int AP_BAR_W = 420;
constexpr int AP_BAR_H = 8;
constexpr int AP_KNOB_Y = 228;
// A lyric line wider than this is shown in two halves.
constexpr int AP_LYRIC_MAX_W = 200;
// A half wider than a row (the screen) is cut short with an ellipsis.
constexpr int AP_LYRIC_ROW_W = 480;

void ap_ui_init();
// The page, with the time as last settled (settle_show_time_pos): the screen
// reads the player's state, it never changes it.
void draw_ap_cartoon(SDL_Surface *screen);
// draw_ap_cartoon, unless the page would show exactly what the last redraw
// showed. 1 when it drew.
int ap_redraw_changed(SDL_Surface *screen);
void ap_ui_deinit();
void ap_deinit_font();
int ipu_open();  // 0, or -1 after "can't open ipu device!"
void ipu_close();

// The pieces of the page, on their own.
// The played width of the bar and the knob's x for a position and a length.
void ap_progress_geometry(int pos, int len, int *played, int *knob_x);
// "hh:mm:ss  /  hh:mm:ss".
void ap_time_text(char *buf, size_t size, int pos, int len);
// "%02d/%02d" of the 0-based index and the count.
void ap_track_text(char *buf, size_t size, int index, int total);
// Where a UTF-8 text is cut into two lines: at the last space at or before
// its middle byte, else at the character boundary at or before it. The
// length of the first line; in *second where the second begins (after the
// space).
size_t ap_lyric_split(const char *utf8, size_t *second);
// The longest start of a UTF-8 text, ending at a character boundary, that
// fits `max_w` pixels in `font` with an ellipsis after it; the whole length
// when the whole text fits.
size_t ap_lyric_fit(const char *utf8, TTF_Font *font, int max_w);
