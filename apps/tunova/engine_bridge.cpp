#include "engine_bridge.h"
