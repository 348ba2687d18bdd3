// Which program of the suite is running. The device services differ a little
// from program to program (messages, prefixes, start values); each program
// names itself once at start-up and every module takes its differences from
// that choice.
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

// Names the running program and puts every module's process-wide state into
// its start values for that program.
void program_select(ProgramId id);
ProgramId program_current();

// Each module's start values for the program just selected.
void settings_program_selected();
void display_power_program_selected();
void battery_volume_program_selected();
void sound_screen_program_selected();
