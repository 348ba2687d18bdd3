#include "program.h"

namespace {

// One record per program, in ProgramId order, each naming only where it
// differs from ProgramPolicy's defaults.
//
// The player reads the TV state at its own start-up; the video settings read
// the launcher's file unchecked and report it; the two settings programs and
// the radio start with the amplifier taken to be on, and the settings
// programs announce it and skip repeated mixer levels; the radio traces a
// failed mixer request.

// The two settings programs behave alike.
constexpr ProgramPolicy settings_program(ProgramId id)
{
    return {.id = id,
            .announces_colour = true,
            .amp_on_at_start = 1,
            .announces_amplifier = true,
            .skips_repeated_level = true};
}

// Every record names its program (checked below).
constexpr ProgramPolicy POLICIES[] = {
    {.id = PROGRAM_NONE},
    {.id = PROGRAM_TUNOVA, .tv_state_at_brightness_init = false},
    settings_program(PROGRAM_TUNOVA_SET),
    {.id = PROGRAM_FM_RADIO,
     .announces_colour = true,
     .amp_on_at_start = 1,
     .mixer_failure = MIXER_FAILURE_TRACE},
    settings_program(PROGRAM_FM_SETTINGS),
    {.id = PROGRAM_VIDSET,
     .checks_settings = false,
     .announces_colour = true,
     .reports_settings = true,
     .key_sound_rate = 44100},
    {.id = PROGRAM_RECORDER},
    {.id = PROGRAM_UPDATER},
    {.id = PROGRAM_CALC},
    {.id = PROGRAM_WATCHER},
    {.id = PROGRAM_PWRSHOW},
    {.id = PROGRAM_USBWATCH},
    {.id = PROGRAM_FLASHPUT},
};

static_assert(sizeof POLICIES / sizeof POLICIES[0] == PROGRAM_FLASHPUT + 1, "one record per program");

constexpr bool rows_in_order()
{
    for (int i = 0; i <= PROGRAM_FLASHPUT; ++i)
        if (POLICIES[i].id != i)
            return false;
    return true;
}
static_assert(rows_in_order(), "record i is program i");

const ProgramPolicy *current = &POLICIES[PROGRAM_NONE];

// Constant-initialised, so it is empty before any module's reset joins it.
const ProgramReset *resets = nullptr;

}  // namespace

void program_select(ProgramId id)
{
    current = &POLICIES[id >= PROGRAM_NONE && id <= PROGRAM_FLASHPUT ? id : PROGRAM_NONE];
    for (const ProgramReset *r = resets; r; r = r->next_)
        r->reset_();
}

ProgramReset::ProgramReset(void (*reset)()) : reset_(reset), next_(resets) { resets = this; }

ProgramId program_current() { return current->id; }
const ProgramPolicy &program_policy() { return *current; }
