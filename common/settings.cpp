#include "program.h"

void settings_program_selected() {}
