/* Every public header of libtesli. */
#ifndef TESLI_H
#define TESLI_H

#include "tesli/areacode.h"
#include "tesli/converts.h"
#include "tesli/detect.h"

#endif
