/* Every public header of libtesli. */
#ifndef TESLI_H
#define TESLI_H

#include "tesli/areacode.h"
#include "tesli/converts.h"
#include "tesli/detect.h"
#include "tesli/crc.h"
#include "tesli/tesli.h"
#include "tesli/sdl_font.h"
#include "tesli/sdl_image.h"
#include "tesli/sdl_shape.h"
#include "tesli/sdl_sound.h"
#include "tesli/sdl_timer.h"
#include "tesli/sdl_key_event.h"
#include "tesli/linklist.h"
#include "tesli/sdl_list.h"
#include "tesli/sdl_cartoon.h"
#include "tesli/app_bookmark.h"
#include "tesli/app_recent.h"

#endif
