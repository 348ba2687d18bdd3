// SDL start-up for the reader's portrait screen.
#include "tesli/tesli.h"

TESLI_EXPORT SDL_Surface *sdl_init(void)
{
    if (SDL_Init(0xFFFF) < 0)
        return nullptr;
    // SDL owns this surface: sdl_release frees it, so callers must not.
    return SDL_SetVideoMode(480, 800, 32, 0);
}

TESLI_EXPORT void sdl_release(void) { SDL_Quit(); }

TESLI_EXPORT void apply_surface(SDL_Surface *src, SDL_Rect *src_rect, SDL_Surface *dest, SDL_Rect *dest_rect)
{
    // SDL clips the copy and writes the resulting rectangle back into dest_rect when given.
    SDL_UpperBlit(src, src_rect, dest, dest_rect);
}
