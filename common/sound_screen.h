// Key-click sounds and the two screen kits over SDL 1.2: the radio kit draws
// onto `screen` with its own font; the player kit draws onto any target.
// The sources are split by the library each part needs (key sounds:
// SDL_mixer, texts: SDL_ttf, pictures: libpng and SDL_image, the rest SDL
// alone), so that a program links only the libraries of the parts it calls.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstddef>

// ---- Key sounds ----

constexpr int SOUND_EFFECT_COUNT = 6;
// Entries 1 to 3 hold the sounds of moving the focus, confirming and going
// back; the others stay empty.
extern Mix_Chunk *sound_effects[SOUND_EFFECT_COUNT];

constexpr size_t SOUND_PATH_SIZE = 260;

// The file of key sound `index` (1 to 3): `dir` followed directly by "2.wav",
// "3.wav" or "4.wav". 0, or -1 when the index has no file or the path does
// not fit into `size` bytes (then `path` holds an empty text).
int sound_file_path(char *path, size_t size, const char *dir, int index);

// Opens the audio device and loads the key sounds from the launcher's sound
// directory. Sounds that cannot be loaded stay empty.
// Between clicks the device is let go: a wait for keys (event_poll.h) closes
// it once no click has played for the release delay, and sound_out opens it
// again, so that a program idling over its menu costs no audio wake-ups.
void sound_init();
void sound_out(int index);
void sound_deinit();

// The release delay, 1000 ms for a program (tests shorten it).
void sound_set_release_delay(Uint32 ms);

// ---- Screens ----

// A stream over the regular file at a device path (regular_file.h's rule),
// closing the file with itself; null when the path holds none.
SDL_RWops *open_resource_file(const char *path);
// The same over a read-only mapping of the file, unmapped as the stream
// closes (a stream when it cannot be mapped): for a font, which the font
// engine reads in many small pieces, each a seek and a read on a stream.
SDL_RWops *map_resource_file(const char *path);

// The display surface, shared by both kits.
extern SDL_Surface *screen;
// The radio kit's font, "/usr/share/fonts/vx31.ttf" at size 15.
extern TTF_Font *sdl_font;

constexpr int SCREEN_WIDTH = 480;
constexpr int SCREEN_HEIGHT = 272;

// Radio kit.
int sdlInit();
void sdlDeinit();
void sdlFlipScreen();
SDL_Surface *DebugIMGLoad(const char *path, int alpha);
int sdlDrawPicture(int x, int y, const char *path, int alpha);
int sdlDrawText(int x, int y, const char *text, const SDL_Color *color);
// As sdlDrawText, centred across the screen; `x` is not used.
int sdlDrawText_alignment(int x, int y, const char *text, const SDL_Color *color);

// Both kits.
void sdl_draw_pic(int x, int y, SDL_Surface *surface, SDL_Surface *target);
void sdl_draw_subpic(SDL_Surface *surface, SDL_Rect *source, SDL_Surface *target, SDL_Rect *place);
// The whole of `source` with its top-left corner at (x, y), as the updater
// and the stopwatch place their pictures and texts.
inline void apply_surface(int x, int y, SDL_Surface *source, SDL_Surface *destination)
{
    sdl_draw_pic(x, y, source, destination);
}

// SDL_DisplayFormatAlpha, the same surface made in one pass for the layouts
// that SDL_image gives PNG pictures (RGB, RGBA) and SDL_ttf gives texts
// (ARGB), where SDL 1.2 converts pixel by pixel through its generic path.
SDL_Surface *display_format_alpha(SDL_Surface *surface);
// SDL_ConvertSurface(surface, format, SDL_SWSURFACE), the same surface made
// in one pass from RGB24 (the players' cache) to RGB565 (the screen), where
// SDL converts pixel by pixel through its generic path.
SDL_Surface *convert_to_format(SDL_Surface *surface, SDL_PixelFormat *format);

// Player kit.
void init_rect(SDL_Rect *rect, int x, int y, int w, int h);
void init_rect_pos(SDL_Rect *rect, int x, int y);
int blitSurface(SDL_Surface *source, SDL_Rect *source_rect, SDL_Surface *target, SDL_Rect *target_rect);
// A software surface with red, green, blue in the low bytes and alpha in the
// high byte (no alpha when alpha < 0 or depth < 25). rgb >= 0 (0xRRGGBB) fills
// it, opaque when alpha < 0, else with that alpha.
SDL_Surface *create_surface(int w, int h, int depth, int rgb, int alpha);
// TTF_OpenFont of the regular file at a device path: null when the path
// holds none (nothing reported).
TTF_Font *load_font(const char *path, int size);
// The text in the display format with alpha; the caller frees it.
SDL_Surface *draw_text(const char *text, TTF_Font *font, const SDL_Color *color);
void sdl_draw_text(int x, int y, TTF_Font *font, const SDL_Color *color, const char *text, SDL_Surface *target);
void sdl_draw_text_xmid(int y, TTF_Font *font, const SDL_Color *color, const char *text, SDL_Surface *target);
// The picture in the display format with alpha, or null (after "failed load
// to <path>") when it cannot be loaded.
SDL_Surface *load_image(const char *path);
// IMG_Load of the regular file at a device path, as it stands: null when the
// path holds none (nothing converted, nothing reported). The one picture
// loader under DebugIMGLoad, load_image and the programs that draw their
// pictures unconverted; a PNG is libpng's (png_picture), SDL_image is opened
// for any other kind.
SDL_Surface *load_picture_file(const char *path);
// The audio players' video start-up: SDL with timer and video, no cursor,
// `screen` at 480 x 272 x 16, a 24-bit cache surface of the same size in
// *cache (null when it cannot be made) and SDL_ttf. 0, or 1 when SDL or the
// video mode fails.
int player_video_init(SDL_Surface **cache);
