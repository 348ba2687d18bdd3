// The transitions drawn as fast as the blits allow.
#include "tesli/sdl_cartoon.h"

#include "cartoon.h"

using tesli::Pacing;

TESLI_EXPORT void sdl_cartoon_push_page2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int frames_per_second)
{
    tesli::push_page(screen, image, image_rect, frames_per_second, Pacing::unpaced);
}

TESLI_EXPORT void sdl_cartoon_pop_page2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int frames_per_second)
{
    tesli::pop_page(screen, image, image_rect, frames_per_second, Pacing::unpaced);
}

TESLI_EXPORT void sdl_cartoon_drawer_in2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int frames_per_second, int direction)
{
    tesli::drawer_in(screen, image, region, frames_per_second, direction, Pacing::unpaced);
}

TESLI_EXPORT void sdl_cartoon_drawer_out2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int frames_per_second, int direction)
{
    tesli::drawer_out(screen, image, region, frames_per_second, direction, Pacing::unpaced);
}

TESLI_EXPORT void sdl_cartoon_close_door2(SDL_Surface *screen, SDL_Surface *image, int start, SDL_Rect region, int frames_per_second, int direction)
{
    tesli::close_door(screen, image, start, region, frames_per_second, direction, Pacing::unpaced);
}

TESLI_EXPORT void sdl_cartoon_open_door2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int frames_per_second, int direction)
{
    tesli::open_door(screen, image, start_rect, region, frames_per_second, direction, Pacing::unpaced);
}

TESLI_EXPORT void sdl_cartoon_change_page2(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int frames_per_second, int direction)
{
    tesli::change_page(screen, image, start_rect, region, frames_per_second, direction, Pacing::unpaced);
}
