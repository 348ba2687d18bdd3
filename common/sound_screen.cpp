#include "sound_screen.h"

#include "program.h"
#include "regular_file.h"

SDL_Surface *screen = nullptr;

namespace {

void reset_for_program() { screen = nullptr; }

const ProgramReset reset{reset_for_program};

}  // namespace

SDL_RWops *open_resource_file(const char *path)
{
    FILE *f = fopen_regular_file(path);
    if (!f)
        return nullptr;
    SDL_RWops *rw = SDL_RWFromFP(f, 1);
    if (!rw)
        fclose(f);
    return rw;
}

void sdlFlipScreen() { SDL_Flip(screen); }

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
