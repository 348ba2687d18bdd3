// The screen kits' pictures (SDL_image), apart so that a program that loads
// none does not link SDL_image.
#include "sound_screen.h"

#include "regular_file.h"

#include <SDL_image.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// As IMG_Load, which takes the type from the name's extension. The file is
// read whole in one read: SDL_image's probes of every format seek a stream
// back and forth, each seek a system call and a fresh buffer's read. A file
// over the bound is read as a stream, as before.
SDL_Surface *load_picture_file(const char *path)
{
    const char *dot = strrchr(path, '.');
    char *type = const_cast<char *>(dot ? dot + 1 : nullptr);
    char *data = nullptr;
    long size = read_regular_file(path, &data);
    if (size >= 0 && size <= INT_MAX) {
        SDL_RWops *rw = SDL_RWFromConstMem(data, int(size));
        SDL_Surface *picture = rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr;
        free(data);
        return picture;
    }
    free(data);
    if (size == READ_FILE_NONE)
        return nullptr;
    SDL_RWops *rw = open_resource_file(path);
    return rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr;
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
