#include "playlist.h"
