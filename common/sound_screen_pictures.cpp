// The screen kits' pictures (SDL_image), apart so that a program that loads
// none does not link SDL_image.
#include "sound_screen.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>

// As IMG_Load, which takes the type from the name's extension.
SDL_Surface *load_picture_file(const char *path)
{
    SDL_RWops *rw = open_resource_file(path);
    if (!rw)
        return nullptr;
    const char *dot = strrchr(path, '.');
    return IMG_LoadTyped_RW(rw, 1, const_cast<char *>(dot ? dot + 1 : nullptr));
}

SDL_Surface *DebugIMGLoad(const char *path, int alpha)
{
    SDL_Surface *loaded = load_picture_file(path);
    SDL_Surface *converted = nullptr;
    if (loaded) {
        converted = alpha ? display_format_alpha(loaded) : SDL_DisplayFormat(loaded);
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

SDL_Surface *load_image(const char *path)
{
    SDL_Surface *loaded = load_picture_file(path);
    SDL_Surface *converted = nullptr;
    if (loaded) {
        converted = display_format_alpha(loaded);
        SDL_FreeSurface(loaded);
    }
    // A picture that cannot be loaded is not drawn; the program goes on.
    if (!converted)
        printf("failed load to %s\n", path);
    return converted;
}
