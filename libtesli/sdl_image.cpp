// Pictures in the screen's format, scaled and rotated with SDL_gfx.
#include "tesli/sdl_image.h"

#include "guard.h"
#include "kernel_controls.h"

#include <SDL_image.h>
#include <SDL_rotozoom.h>

TESLI_EXPORT SDL_Surface *load_image(char *file_name)
{
    if (!file_name)
        return nullptr;
    SDL_Surface *loaded = tesli::guarded<SDL_Surface *>(nullptr, [&] { return IMG_Load(kc_path(file_name).c_str()); });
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

TESLI_EXPORT SDL_Surface *sdl_image_zoom(SDL_Surface *image, float zoom)
{
    return image ? rotozoomSurface(image, 0, zoom, SMOOTHING_OFF) : nullptr;
}

TESLI_EXPORT SDL_Surface *sdl_image_zoom2(SDL_Surface *image, double zoomx, double zoomy)
{
    return image ? zoomSurface(image, zoomx, zoomy, SMOOTHING_OFF) : nullptr;
}

TESLI_EXPORT SDL_Surface *sdl_image_ro(SDL_Surface *image, int deg)
{
    return image ? rotozoomSurface(image, deg, 1, SMOOTHING_OFF) : nullptr;
}

TESLI_EXPORT void sdl_image_free(SDL_Surface *image) { SDL_FreeSurface(image); }
