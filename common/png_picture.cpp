#include "png_picture.h"

#include "run_time_library.h"
#include "surface_layout.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

// The shared libpng, opened at run time: FreeType has it loaded already, and
// SDL_image needs it too, so that a copy linked into every program would be
// the same code once more.
const char *const LIBPNG_SONAME = "libpng16.so.16";

struct Libpng {
    decltype(&png_create_read_struct) create_read_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_read_struct) destroy_read_struct;
    decltype(&png_set_longjmp_fn) set_longjmp_fn;
    decltype(&png_error) error;
    decltype(&png_set_read_fn) set_read_fn;
    decltype(&png_get_io_ptr) get_io_ptr;
    decltype(&png_set_keep_unknown_chunks) set_keep_unknown_chunks;
    decltype(&png_read_info) read_info;
    decltype(&png_get_IHDR) get_IHDR;
    decltype(&png_get_valid) get_valid;
    decltype(&png_set_option) set_option;
    decltype(&png_set_interlace_handling) set_interlace_handling;
    decltype(&png_read_update_info) read_update_info;
    decltype(&png_read_image) read_image;
};

// Null when libpng cannot be opened: every picture is then SDL_image's.
const Libpng *libpng()
{
    static Libpng p;
    static const bool loaded = [] {
        void *lib = dlopen(LIBPNG_SONAME, RTLD_NOW | RTLD_LOCAL);
        return lib && look_up(lib, "png_create_read_struct", &p.create_read_struct) &&
               look_up(lib, "png_create_info_struct", &p.create_info_struct) &&
               look_up(lib, "png_destroy_read_struct", &p.destroy_read_struct) &&
               look_up(lib, "png_set_longjmp_fn", &p.set_longjmp_fn) && look_up(lib, "png_error", &p.error) &&
               look_up(lib, "png_set_read_fn", &p.set_read_fn) && look_up(lib, "png_get_io_ptr", &p.get_io_ptr) &&
               look_up(lib, "png_set_keep_unknown_chunks", &p.set_keep_unknown_chunks) &&
               look_up(lib, "png_read_info", &p.read_info) && look_up(lib, "png_get_IHDR", &p.get_IHDR) &&
               look_up(lib, "png_get_valid", &p.get_valid) && look_up(lib, "png_set_option", &p.set_option) &&
               look_up(lib, "png_set_interlace_handling", &p.set_interlace_handling) &&
               look_up(lib, "png_read_update_info", &p.read_update_info) &&
               look_up(lib, "png_read_image", &p.read_image);
    }();
    return loaded ? &p : nullptr;
}

struct Source {
    const unsigned char *data;
    size_t size;
    size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t n)
{
    Source *source = static_cast<Source *>(libpng()->get_io_ptr(png));
    if (n > source->size - source->at) {
        libpng()->error(png, "Read Error");
        return;
    }
    memcpy(out, source->data + source->at, n);
    source->at += n;
}

// The surface SDL_image makes for a PNG of 3 or 4 channels: red in the lowest
// byte (on a little-endian machine, the only one decoded here).
SDL_Surface *as_loaded_surface(int w, int h, bool alpha)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, alpha ? 32 : 24, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                alpha ? 0xFF000000 : 0);
}

SDL_Surface *display_alpha_surface_for(int w, int h, bool alpha)
{
    SDL_Surface *like = as_loaded_surface(1, 1, alpha);
    SDL_Surface *out = like ? display_alpha_surface(like, w, h) : nullptr;
    SDL_FreeSurface(like);
    return out;
}

// The decoding proper, apart from any object with a destructor, which the
// longjmp of libpng's errors would skip. Returns 0 when the PNG is not one
// decoded here, 1 when decoded (*out the surface, or null when damaged).
int decode(const Libpng &lib, png_structp png, png_infop info, PngForm form, SDL_Surface **out)
{
    SDL_Surface *volatile surface = nullptr;
    png_bytep *volatile rows = nullptr;
    if (setjmp(*lib.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        free(rows);
        SDL_FreeSurface(surface);
        *out = nullptr;
        return 1;
    }
    lib.read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    lib.get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    // A transparent colour is a colour key in SDL_image's surface.
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA) ||
        lib.get_valid(png, info, PNG_INFO_tRNS))
        return 0;
    const bool alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    if (form == PngForm::DISPLAY_ALPHA)
        surface = display_alpha_surface_for(int(w), int(h), alpha);
    // Where SDL would make another layout, it converts the loaded surface.
    const bool convert_after = form == PngForm::DISPLAY_ALPHA && !surface;
    // The file's rows land in the display surface as they are, RGB at the
    // end of its row, to be made ARGB in place: a loop of libpng's own per
    // pixel took a fifth of the decoding.
    const Layout file_rows = !surface ? Layout::OTHER : alpha ? Layout::RGBA32 : Layout::RGB24;
    if (!surface)
        surface = as_loaded_surface(int(w), int(h), alpha);
    // Every chunk's CRC already covers the compressed bytes that zlib's own
    // check (Adler-32) covers a second time, the larger share of inflating
    // the suite's pictures.
#ifdef PNG_IGNORE_ADLER32
    lib.set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    lib.set_interlace_handling(png);
    lib.read_update_info(png, info);
    // SDL makes no surface of 16384 pixels or more a row, whose length in
    // bytes its 16 bits would not hold.
    if (!surface || SDL_MUSTLOCK(surface)) {
        SDL_FreeSurface(surface);
        *out = nullptr;
        return 1;
    }
    rows = static_cast<png_bytep *>(malloc(sizeof(png_bytep) * h));
    if (!rows)
        lib.error(png, "Out of memory");
    const size_t rgb_at = file_rows == Layout::RGB24 ? w : 0;
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = static_cast<png_bytep>(surface->pixels) + size_t(y) * surface->pitch + rgb_at;
    // What follows the pixels is not read, as SDL_image does not: a file cut
    // after them is still its picture.
    lib.read_image(png, rows);
    if (file_rows != Layout::OTHER)
        for (png_uint_32 y = 0; y < h; ++y)
            row_to_argb(file_rows, rows[y], reinterpret_cast<Uint32 *>(rows[y] - rgb_at), int(w));
    free(rows);
    *out = convert_after ? SDL_DisplayFormatAlpha(surface) : surface;
    if (convert_after)
        SDL_FreeSurface(surface);
    return 1;
}

}  // namespace

SDL_Surface *png_picture_decode(const void *data, size_t size, PngForm form, bool *taken)
{
    *taken = false;
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Libpng *lib = nullptr;
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || size < 8 || memcmp(data, SIGNATURE, 8) != 0 || !(lib = libpng()))
        return nullptr;
    png_structp png = lib->create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? lib->create_info_struct(png) : nullptr;
    SDL_Surface *surface = nullptr;
    if (info) {
        Source source = {static_cast<const unsigned char *>(data), size, 0};
        lib->set_read_fn(png, &source, read_from_memory);
        // The chunks of texts and colour profiles change no pixel here, and
        // libpng would allocate, and clear, whatever length one claims,
        // before finding the file shorter: they are passed over unread.
        static const png_byte unused[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf";
        lib->set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unused, int(sizeof unused / 5));
        *taken = decode(*lib, png, info, form, &surface) == 1;
    }
    if (png)
        lib->destroy_read_struct(&png, &info, nullptr);
    return surface;
}
