#include "program.h"

void display_power_program_selected() {}
