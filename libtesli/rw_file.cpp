/*
 * Opens a device path as a C stream and passes its ownership to an SDL stream, closing it if
 * wrapping fails.
 */
#include "rw_file.h"

#include "guard.h"
#include "regular_file.h"

namespace tesli {

SDL_RWops *open_regular_rw(const char *path) noexcept
{
    if (!path)
        return nullptr;
    FILE *file = guarded<FILE *>(nullptr, [&] { return fopen_regular_file(path); });
    if (!file)
        return nullptr;
    SDL_RWops *rw = SDL_RWFromFP(file, 1);
    if (!rw)
        std::fclose(file);
    return rw;
}

}  // namespace tesli
