#include "program.h"

namespace {

constexpr const char *PLAYER_TABLES = "/usr/local/apps/tunova/table/";

constexpr bool Y = true;
constexpr bool N = false;
constexpr MixerFailureReport PLAIN = MIXER_FAILURE_PLAIN;
constexpr MixerFailureReport TRACE = MIXER_FAILURE_TRACE;

// One row per program, in ProgramId order; the columns are the fields of
// ProgramPolicy in their order (see program.h).
//
// The player reads the TV state at its own start-up, starts with the
// amplifier off and saves the volume it plays at; the video settings read the
// launcher's file unchecked and report it; the two settings programs announce
// the amplifier and skip repeated mixer levels; the radio traces a failed
// mixer request. PROGRAM_NONE (tests, tools) has the plainest behaviour.
constexpr ProgramPolicy POLICIES[] = {
    //                  check colour report tv amp amp-msg skip  mixer  rate  tables   volume
    {PROGRAM_NONE,        Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, PLAYER_TABLES, N},
    {PROGRAM_TUNOVA,      Y, N, N, N,  0,   N,       N,   PLAIN, 22050, PLAYER_TABLES, Y},
    {PROGRAM_TUNOVA_SET,  Y, Y, N, Y,  1,   Y,       Y,   PLAIN, 22050, "./table/",    N},
    {PROGRAM_FM_RADIO,    Y, Y, N, Y,  1,   N,       N,   TRACE, 22050, nullptr,       N, Y},
    {PROGRAM_FM_SETTINGS, Y, Y, N, Y,  1,   Y,       Y,   PLAIN, 22050, nullptr,       N},
    {PROGRAM_VIDSET,      N, Y, Y, Y,  0,   N,       N,   PLAIN, 44100, nullptr,       N},
    {PROGRAM_RECORDER,    Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, nullptr,       N},
    {PROGRAM_UPDATER,     Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, nullptr,       N},
    {PROGRAM_CALC,        Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, nullptr,       N},
    {PROGRAM_WATCHER,     Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, nullptr,       N},
    {PROGRAM_PWRSHOW,     Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, nullptr,       N},
    {PROGRAM_USBWATCH,    Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, nullptr,       N},
    {PROGRAM_FLASHPUT,    Y, N, N, Y,  0,   N,       N,   PLAIN, 22050, nullptr,       N},
};

static_assert(sizeof POLICIES / sizeof POLICIES[0] == PROGRAM_FLASHPUT + 1, "one row per program");

constexpr bool rows_in_order()
{
    for (int i = 0; i <= PROGRAM_FLASHPUT; ++i)
        if (POLICIES[i].id != i)
            return false;
    return true;
}
static_assert(rows_in_order(), "row i is program i");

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
