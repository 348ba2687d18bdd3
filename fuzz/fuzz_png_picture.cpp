// Any bytes as a picture file: the decoder takes it or leaves it to
// SDL_image, decodes it or finds it damaged, in both forms.
#include "png_picture.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(480, 272, 16, SDL_SWSURFACE))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A header may ask for any size up to libpng's million by a million,
    // allocated before the pixels turn out missing: the fuzzer's memory
    // bound is not the decoder's.
    if (size >= 24) {
        const uint64_t w = uint64_t(data[16]) << 24 | data[17] << 16 | data[18] << 8 | data[19];
        const uint64_t h = uint64_t(data[20]) << 24 | data[21] << 16 | data[22] << 8 | data[23];
        if (w * h > (uint64_t(1) << 18))
            return 0;
    }
    for (PngForm form : {PngForm::AS_LOADED, PngForm::DISPLAY_ALPHA}) {
        bool taken = false;
        SDL_FreeSurface(png_picture_decode(data, size, form, &taken));
    }
    return 0;
}
