// Which program of the suite is running, and how the device services differ
// for it. Every difference between the programs that the device services
// make lives in one policy record per program (program.cpp); each program
// names itself once at start-up with program_select, and every module asks
// program_policy(). A new program adds one record. A concern of a single
// program stays with that program, which passes it to the module concerned.
#pragma once

enum ProgramId {
    PROGRAM_NONE,
    PROGRAM_TUNOVA,
    PROGRAM_TUNOVA_SET,
    PROGRAM_FM_RADIO,
    PROGRAM_FM_SETTINGS,
    PROGRAM_VIDSET,
    PROGRAM_RECORDER,
    PROGRAM_UPDATER,
    PROGRAM_CALC,
    PROGRAM_WATCHER,
    PROGRAM_PWRSHOW,
    PROGRAM_USBWATCH,
    PROGRAM_FLASHPUT,
};

// How a failed volume request on the mixer is reported.
enum MixerFailureReport {
    MIXER_FAILURE_PLAIN,  // "Failed opening mixer for write - VOLUME" on standard output, no line end
    MIXER_FAILURE_TRACE,  // the radio's traced line and the system's error text on standard error
};

// The defaults are the plainest behaviour (PROGRAM_NONE's: tests, tools); a
// program's record names only where it differs.
struct ProgramPolicy {
    ProgramId id = PROGRAM_NONE;

    // Launcher settings (sys_init).
    bool checks_settings = true;    // the settings file is read only after its checksum file matches
    bool announces_colour = false;  // "parse color string!" before each text colour is parsed
    bool reports_settings = false;  // a line per setting read, and "tmp_buf is NULL!" at the last line

    // Display power.
    bool tv_state_at_brightness_init = true;  // brightness_init reads the TV state and prints its line

    // Battery and volume.
    int amp_on_at_start = 0;             // the amplifier taken to be on (1) or off (0) at start
    bool announces_amplifier = false;    // "audosd open!" / "audosd close!" on each switch
    bool skips_repeated_level = false;   // sys_set_vol writes the mixer only when the level changes
    MixerFailureReport mixer_failure = MIXER_FAILURE_PLAIN;

    // Key sounds and screen kits.
    int key_sound_rate = 22050;  // Hz of the audio device that sound_init opens
};

// Names the running program and puts the process-wide state of every module
// linked into the binary into its start values for that program.
void program_select(ProgramId id);
ProgramId program_current();
// The policy of the program selected last (PROGRAM_NONE's before any).
const ProgramPolicy &program_policy();

// A module's start values for the program just selected. A module with
// process-wide state defines one ProgramReset at namespace scope; it joins
// the list that program_select runs, so this module needs to know none of
// them and a binary pays only for the modules it links.
class ProgramReset {
public:
    explicit ProgramReset(void (*reset)());
    ProgramReset(const ProgramReset &) = delete;
    ProgramReset &operator=(const ProgramReset &) = delete;

private:
    friend void program_select(ProgramId id);
    void (*const reset_)();
    const ProgramReset *const next_;
};
