#include "sound_screen.h"

#include "program.h"
#include "regular_file.h"
#include "settings.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

Mix_Chunk *sound_effects[SOUND_EFFECT_COUNT] = {};
SDL_Surface *screen = nullptr;
TTF_Font *sdl_font = nullptr;

namespace {

const char *const FONT_PATH = "/usr/share/fonts/vx31.ttf";
constexpr int FONT_SIZE = 15;

const char *const SOUND_FILES[SOUND_EFFECT_COUNT] = {nullptr, "2.wav", "3.wav", "4.wav", nullptr, nullptr};

// Whether sound_init opened the audio device. SDL_mixer must not be halted or
// closed otherwise: after an earlier open and close it keeps its channel
// count but not its channels.
bool audio_opened = false;

// x of a text `width` pixels wide centred across the screen.
int centred_x(int width) { return (SCREEN_WIDTH - width) / 2; }

// A stream over the regular file at a device path, closing the file with
// itself; null when there is none.
SDL_RWops *open_resource(const char *path)
{
    FILE *f = fopen_regular_file(path);
    if (!f)
        return nullptr;
    SDL_RWops *rw = SDL_RWFromFP(f, 1);
    if (!rw)
        fclose(f);
    return rw;
}

Mix_Chunk *load_sound(const char *path)
{
    SDL_RWops *rw = open_resource(path);
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

// As IMG_Load, which takes the type from the name's extension.
SDL_Surface *load_picture(const char *path)
{
    SDL_RWops *rw = open_resource(path);
    if (!rw)
        return nullptr;
    const char *dot = strrchr(path, '.');
    return IMG_LoadTyped_RW(rw, 1, const_cast<char *>(dot ? dot + 1 : nullptr));
}

TTF_Font *open_font(const char *path, int size)
{
    SDL_RWops *rw = open_resource(path);
    return rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
}

SDL_Surface *render(TTF_Font *font, const char *text, const SDL_Color *color)
{
    if (!font || !text || !color)
        return nullptr;
    return TTF_RenderUTF8_Blended(font, text, *color);
}

int draw_rendered(int x, int y, const char *text, const SDL_Color *color, bool centred)
{
    SDL_Surface *rendered = render(sdl_font, text, color);
    if (!rendered)
        return -1;
    sdl_draw_pic(centred ? centred_x(rendered->w) : x, y, rendered, screen);
    SDL_FreeSurface(rendered);
    return 0;
}

// The player kit's text: converted to the display format before drawing.
void draw_converted(int x, int y, bool centred, TTF_Font *font, const SDL_Color *color, const char *text,
                    SDL_Surface *target)
{
    SDL_Surface *s = draw_text(text, font, color);
    if (!s)
        return;
    sdl_draw_pic(centred ? centred_x(s->w) : x, y, s, target);
    SDL_FreeSurface(s);
}

}  // namespace

SDL_Surface *load_picture_file(const char *path) { return load_picture(path); }
TTF_Font *open_font_file(const char *path, int size) { return open_font(path, size); }

void sound_screen_program_selected()
{
    for (Mix_Chunk *&chunk : sound_effects)
        chunk = nullptr;
    screen = nullptr;
    sdl_font = nullptr;
}

// ---- Key sounds ----

int sound_file_path(char *path, size_t size, const char *dir, int index)
{
    if (size == 0)
        return -1;
    path[0] = '\0';
    if (index < 0 || index >= SOUND_EFFECT_COUNT || !SOUND_FILES[index])
        return -1;
    int n = snprintf(path, size, "%s%s", dir, SOUND_FILES[index]);
    // A cut path would name another file: none at all is safer.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        path[0] = '\0';
        return -1;
    }
    return 0;
}

void sound_init()
{
    audio_opened = Mix_OpenAudio(program_policy().key_sound_rate, AUDIO_S16LSB, 2, 1024) == 0;
    if (!audio_opened)
        printf("Can't initialize Sounds.");
    puts("Sound Init Ok");
    for (int i = 1; i <= 3; i++) {
        char path[SOUND_PATH_SIZE];
        if (sound_file_path(path, sizeof path, get_sys_sound_dir(), i) == 0)
            sound_effects[i] = load_sound(path);
    }
}

void sound_out(int index)
{
    Mix_Chunk *chunk = index >= 0 && index < SOUND_EFFECT_COUNT ? sound_effects[index] : nullptr;
    if (!chunk) {
        puts("sound effect is NULL!");
        return;
    }
    Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

void sound_deinit()
{
    printf("De-initializing");
    if (audio_opened)
        Mix_HaltChannel(-1);
    for (Mix_Chunk *&chunk : sound_effects) {
        if (chunk)
            Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    if (audio_opened)
        Mix_CloseAudio();
    audio_opened = false;
}

// ---- Radio kit ----

int sdlInit()
{
    screen = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("unable to init SDL: %s\n", SDL_GetError());
        return -1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_SWSURFACE);
    if (!screen) {
        printf("unable to set  video:%s\n", SDL_GetError());
        return -1;
    }
    TTF_Init();
    sdl_font = open_font(FONT_PATH, FONT_SIZE);
    return sdl_font ? 0 : -1;
}

void sdlDeinit()
{
    if (sdl_font)
        TTF_CloseFont(sdl_font);
    sdl_font = nullptr;
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

void sdlFlipScreen() { SDL_Flip(screen); }

SDL_Surface *DebugIMGLoad(const char *path, int alpha)
{
    SDL_Surface *loaded = load_picture(path);
    SDL_Surface *converted = nullptr;
    if (loaded) {
        converted = alpha ? SDL_DisplayFormatAlpha(loaded) : SDL_DisplayFormat(loaded);
        SDL_FreeSurface(loaded);
    }
    if (!converted)
        printf("Failed to load %s\n", path);
    return converted;
}

int sdlDrawPicture(int x, int y, const char *path, int alpha)
{
    SDL_Surface *picture = DebugIMGLoad(path, alpha);
    if (!picture)
        return -1;
    sdl_draw_pic(x, y, picture, screen);
    SDL_FreeSurface(picture);
    return 0;
}

int sdlDrawText(int x, int y, const char *text, const SDL_Color *color)
{
    return draw_rendered(x, y, text, color, false);
}

int sdlDrawText_alignment(int, int y, const char *text, const SDL_Color *color)
{
    return draw_rendered(0, y, text, color, true);
}

// ---- Both kits ----

void sdl_draw_pic(int x, int y, SDL_Surface *surface, SDL_Surface *target)
{
    SDL_Rect place;
    place.x = static_cast<Sint16>(x);
    place.y = static_cast<Sint16>(y);
    place.w = 0;
    place.h = 0;
    SDL_UpperBlit(surface, nullptr, target, &place);
}

void sdl_draw_subpic(SDL_Surface *surface, SDL_Rect *source, SDL_Surface *target, SDL_Rect *place)
{
    SDL_UpperBlit(surface, source, target, place);
}

// ---- Player kit ----

void init_rect(SDL_Rect *rect, int x, int y, int w, int h)
{
    init_rect_pos(rect, x, y);
    if (w >= 0)
        rect->w = static_cast<Uint16>(w);
    if (h >= 0)
        rect->h = static_cast<Uint16>(h);
}

void init_rect_pos(SDL_Rect *rect, int x, int y)
{
    rect->x = static_cast<Sint16>(x);
    rect->y = static_cast<Sint16>(y);
}

int blitSurface(SDL_Surface *source, SDL_Rect *source_rect, SDL_Surface *target, SDL_Rect *target_rect)
{
    return SDL_UpperBlit(source, source_rect, target, target_rect);
}

SDL_Surface *create_surface(int w, int h, int depth, int rgb, int alpha)
{
    Uint32 alpha_mask = alpha < 0 || depth < 25 ? 0 : 0xFF000000;
    SDL_Surface *s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, 0x000000FF, 0x0000FF00, 0x00FF0000, alpha_mask);
    if (s && rgb >= 0) {
        Uint8 a = alpha < 0 ? SDL_ALPHA_OPAQUE : static_cast<Uint8>(alpha);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, a));
    }
    return s;
}

TTF_Font *load_font(const char *path, int size) { return open_font(path, size); }

SDL_Surface *draw_text(const char *text, TTF_Font *font, const SDL_Color *color)
{
    SDL_Surface *rendered = render(font, text, color);
    if (!rendered)
        return nullptr;
    SDL_Surface *converted = SDL_DisplayFormatAlpha(rendered);
    SDL_FreeSurface(rendered);
    return converted;
}

void sdl_draw_text(int x, int y, TTF_Font *font, const SDL_Color *color, const char *text, SDL_Surface *target)
{
    if (!text) {
        puts("sdl draw text ,text is null!");
        return;
    }
    draw_converted(x, y, false, font, color, text, target);
}

void sdl_draw_text_xmid(int y, TTF_Font *font, const SDL_Color *color, const char *text, SDL_Surface *target)
{
    if (!text) {
        puts("sdl draw text xmid ,text is null!");
        return;
    }
    draw_converted(0, y, true, font, color, text, target);
}

SDL_Surface *load_image(const char *path)
{
    SDL_Surface *loaded = load_picture(path);
    SDL_Surface *converted = nullptr;
    if (loaded) {
        converted = SDL_DisplayFormatAlpha(loaded);
        SDL_FreeSurface(loaded);
    }
    // A picture that cannot be loaded is not drawn; the program goes on.
    if (!converted)
        printf("failed load to %s\n", path);
    return converted;
}

int player_video_init(SDL_Surface **cache)
{
    // Without SDL's timer subsystem, whose thread wakes every millisecond:
    // the programs' timers are the suite's own (suite_timer.h).
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        puts("sdl init failed!");
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0);
    if (!screen) {
        printf("unable to set %dx%d screen\n", SCREEN_WIDTH, SCREEN_HEIGHT);
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    *cache = create_surface(SCREEN_WIDTH, SCREEN_HEIGHT, 24, -1, -1);
    if (!*cache)
        puts("unable to create screen cache");
    if (TTF_Init() < 0)
        puts("ttf init failed!");
    return 0;
}
