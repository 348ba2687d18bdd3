#include "program.h"

void battery_volume_program_selected() {}
