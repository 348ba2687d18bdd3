#include "lyrics.h"
