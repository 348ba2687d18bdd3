// The screen kits' texts and fonts (SDL_ttf) and their video start-up.
#include "sound_screen.h"

#include "program.h"

#include <cstdio>

// The radio kit's font: sdlInit opens it, sdlDeinit closes it, and sdlDrawText and
// sdlDrawText_alignment draw with it. The player kit's functions take their font as a parameter
// instead.
TTF_Font *sdl_font = nullptr;

namespace {

const char *const FONT_PATH = "/usr/share/fonts/vx31.ttf";
constexpr int FONT_SIZE = 15;

// Only forgets the pointer; closing the font is left to sdlDeinit.
void reset_for_program() { sdl_font = nullptr; }

const ProgramReset reset{reset_for_program};

// x of a text `width` pixels wide centred across the screen.
int centred_x(int width) { return (SCREEN_WIDTH - width) / 2; }

// A missing font, text or colour gives null, just as a failed rendering does, so callers have one
// check to make. The surface is the caller's to free.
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
    // A text wider than the screen gets a negative x when centred, so it overhangs both sides
    // alike.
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
    // Centring goes by the screen's width, not the target's, so it is right only for a target as
    // wide as the screen.
    sdl_draw_pic(centred ? centred_x(s->w) : x, y, s, target);
    SDL_FreeSurface(s);
}

}  // namespace

// ---- Radio kit ----

int sdlInit()
{
    // Cleared first, so that a failed start leaves null here and not an earlier surface.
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
    sdl_font = load_font(FONT_PATH, FONT_SIZE);
    // Without the font the result is -1 although the video mode is already set; sdlDeinit accepts
    // the null font and still shuts SDL down.
    return sdl_font ? 0 : -1;
}

// The font has to be closed while SDL_ttf is still up, hence before TTF_Quit. The screen surface
// belongs to SDL and goes with SDL_Quit, so it is only forgotten here, not freed.
void sdlDeinit()
{
    if (sdl_font)
        TTF_CloseFont(sdl_font);
    sdl_font = nullptr;
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

int sdlDrawText(int x, int y, const char *text, const SDL_Color *color)
{
    return draw_rendered(x, y, text, color, false);
}

// The first parameter is ignored: x comes from the width of the rendered text.
int sdlDrawText_alignment(int, int y, const char *text, const SDL_Color *color)
{
    return draw_rendered(0, y, text, color, true);
}

// ---- Player kit ----

TTF_Font *load_font(const char *path, int size)
{
    SDL_RWops *rw = map_resource_file(path);
    // The 1 hands the stream over to SDL_ttf, which closes it; it must not be closed here as well.
    return rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
}

SDL_Surface *draw_text(const char *text, TTF_Font *font, const SDL_Color *color)
{
    SDL_Surface *rendered = render(font, text, color);
    if (!rendered)
        return nullptr;
    // The conversion makes a second surface, so the rendered one is freed whether or not it
    // succeeded; a failed conversion reaches the caller as null.
    SDL_Surface *converted = display_format_alpha(rendered);
    SDL_FreeSurface(rendered);
    return converted;
}

// Only a null text is reported; a null font or colour draws nothing, silently.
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

// Returns 1 when SDL or the screen fails. A failed cache or SDL_ttf is only printed and the result
// is still 0, so the caller has to look at *cache itself.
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
