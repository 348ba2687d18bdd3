// The transitions drawn as fast as the blits allow.
#include "tesli/sdl_cartoon.h"

#include "cartoon.h"

TESLI_CARTOON_EXPORTS(2, tesli::Pacing::unpaced)
