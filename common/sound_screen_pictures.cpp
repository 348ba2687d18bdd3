// The screen kits' pictures: PNGs decoded by libpng here (png_picture), any
// other kind by SDL_image, opened at the first such picture.
#include "sound_screen.h"

#include "png_picture.h"
#include "regular_file.h"
#include "run_time_library.h"

#include <SDL_image.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *const SDL_IMAGE_SONAME = "libSDL_image-1.2.so.0";

// IMG_LoadTyped_RW, which frees the stream; null (the stream freed) when
// SDL_image cannot be opened, as for a picture it cannot read.
SDL_Surface *sdl_image_load(SDL_RWops *rw, char *type)
{
    using Load = decltype(&IMG_LoadTyped_RW);
    static const Load load = []() -> Load {
        void *lib = dlopen(SDL_IMAGE_SONAME, RTLD_NOW | RTLD_LOCAL);
        Load found = nullptr;
        return lib && look_up(lib, "IMG_LoadTyped_RW", &found) ? found : nullptr;
    }();
    if (!rw)
        return nullptr;
    if (!load) {
        SDL_RWclose(rw);
        return nullptr;
    }
    return load(rw, 1, type);
}

// The picture at a device path in `form`. SDL_image takes the type from the
// name's extension. The file is read whole in one read: SDL_image's probes of
// every format seek a stream back and forth, each seek a system call and a
// fresh buffer's read. A file over the bound is read as a stream, as before.
SDL_Surface *load_picture(const char *path, PngForm form)
{
    const char *dot = strrchr(path, '.');
    char *type = const_cast<char *>(dot ? dot + 1 : nullptr);
    char *data = nullptr;
    long size = read_regular_file(path, &data);
    SDL_Surface *picture = nullptr;
    if (size >= 0 && size <= INT_MAX) {
        bool taken = false;
        picture = png_picture_decode(data, size_t(size), form, &taken);
        if (taken) {
            free(data);
            return picture;
        }
        picture = sdl_image_load(SDL_RWFromConstMem(data, int(size)), type);
    } else if (size != READ_FILE_NONE) {
        picture = sdl_image_load(open_resource_file(path), type);
    }
    free(data);
    if (picture && form == PngForm::DISPLAY_ALPHA) {
        SDL_Surface *converted = display_format_alpha(picture);
        SDL_FreeSurface(picture);
        picture = converted;
    }
    return picture;
}

}  // namespace

SDL_Surface *load_picture_file(const char *path) { return load_picture(path, PngForm::AS_LOADED); }

SDL_Surface *DebugIMGLoad(const char *path, int alpha)
{
    SDL_Surface *converted = nullptr;
    if (alpha) {
        converted = load_picture(path, PngForm::DISPLAY_ALPHA);
    } else if (SDL_Surface *loaded = load_picture_file(path)) {
        converted = SDL_DisplayFormat(loaded);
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
    SDL_Surface *converted = load_picture(path, PngForm::DISPLAY_ALPHA);
    // A picture that cannot be loaded is not drawn; the program goes on.
    if (!converted)
        printf("failed load to %s\n", path);
    return converted;
}
