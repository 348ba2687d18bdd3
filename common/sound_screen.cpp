#include "program.h"

void sound_screen_program_selected() {}
