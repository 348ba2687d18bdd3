// The picture, font and sound loaders read their files through an SDL
// stream over a regular file: a FIFO, a device or a folder planted at the
// path is no file, and is never waited on.
#pragma once

#include <SDL.h>

namespace tesli {

// A stream over the regular file at the device path `path` (closed with
// the stream), or none.
SDL_RWops *open_regular_rw(const char *path) noexcept;

}  // namespace tesli
