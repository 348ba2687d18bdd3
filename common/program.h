// Which program of the suite is running, and how the device services differ
// for it. Every difference between the programs lives in one policy record
// per program, in one table (program.cpp); each program names itself once at
// start-up with program_select, and every module asks program_policy().
// A new program adds one row.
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

struct ProgramPolicy {
    ProgramId id;

    // Launcher settings (sys_init).
    bool checks_settings;    // the settings file is read only after its checksum file matches
    bool announces_colour;   // "parse color string!" before each text colour is parsed
    bool reports_settings;   // a line per setting read, and "tmp_buf is NULL!" at the last line

    // Display power.
    bool tv_state_at_brightness_init;  // brightness_init reads the TV state and prints its line

    // Battery and volume.
    int amp_on_at_start;                // the amplifier taken to be on (1) or off (0) at start
    bool announces_amplifier;           // "audosd open!" / "audosd close!" on each switch
    bool skips_repeated_level;          // sys_set_vol writes the mixer only when the level changes
    MixerFailureReport mixer_failure;

    // Key sounds and screen kits.
    int key_sound_rate;  // Hz of the audio device that sound_init opens

    // The player form's code tables: the folder their files are read from,
    // or null for a program without them.
    const char *code_table_dir;

    // Player attributes: a save stores the player's current volume step
    // rather than the one in the record.
    bool saves_current_volume;

    // The radio: the program opens the tuner and keeps the station list
    // (fm_radio); without it only the radio's attributes are kept.
    bool owns_tuner = false;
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
