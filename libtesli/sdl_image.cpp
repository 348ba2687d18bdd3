// Pictures in the screen's format, scaled and rotated with SDL_gfx.
#include "tesli/sdl_image.h"

#include "rw_file.h"

#include <SDL_image.h>
#include <SDL_rotozoom.h>

#include <cmath>

TESLI_EXPORT SDL_Surface *load_image(char *file_name)
{
    SDL_RWops *file = tesli::open_regular_rw(file_name);
    SDL_Surface *loaded = file ? IMG_Load_RW(file, 1) : nullptr;
    if (!loaded)
        return nullptr;
    SDL_Surface *image = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return image;
}

TESLI_EXPORT SDL_Surface *load_image_without_bg(char *file_name, SDL_Color *color)
{
    SDL_Surface *image = load_image(file_name);
    if (image && color)
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, color->r, color->g, color->b));
    return image;
}

namespace {

// SDL_gfx makes 32-bit pictures, whose rows SDL 1.2 measures in 16 bits:
// 16383 pixels at most. A scale beyond that, or one that is not a number,
// makes no picture.
bool fits(double w, double h)
{
    const double most = 16383;
    return std::fabs(w) <= most && std::fabs(h) <= most;  // false for NaN too
}

}  // namespace

TESLI_EXPORT SDL_Surface *sdl_image_zoom(SDL_Surface *image, float zoom)
{
    if (!image || !fits(double(image->w) * zoom + 1, double(image->h) * zoom + 1))
        return nullptr;
    return rotozoomSurface(image, 0, zoom, SMOOTHING_OFF);
}

TESLI_EXPORT SDL_Surface *sdl_image_zoom2(SDL_Surface *image, double zoomx, double zoomy)
{
    if (!image || !fits(image->w * zoomx + 1, image->h * zoomy + 1))
        return nullptr;
    return zoomSurface(image, zoomx, zoomy, SMOOTHING_OFF);
}

TESLI_EXPORT SDL_Surface *sdl_image_ro(SDL_Surface *image, int deg)
{
    // Turned by any angle, the picture fits in a square of its diagonal.
    if (!image || !fits(std::hypot(image->w, image->h) + 2, 0))
        return nullptr;
    return rotozoomSurface(image, deg, 1, SMOOTHING_OFF);
}

TESLI_EXPORT void sdl_image_free(SDL_Surface *image) { SDL_FreeSurface(image); }
