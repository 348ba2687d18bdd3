#include "program.h"

namespace {
ProgramId current = PROGRAM_NONE;
}

void program_select(ProgramId id)
{
    current = id;
    settings_program_selected();
    display_power_program_selected();
    battery_volume_program_selected();
    sound_screen_program_selected();
}

ProgramId program_current() { return current; }
