// The home's texts, one column per language number, UTF-8.
#pragma once

using Text = const char *const[5];

extern Text T_TITLE;
extern Text T_LANGUAGE;
extern Text T_VOLUME;
extern Text T_BACKLIGHT;
extern Text T_DIMMER;
extern Text T_COLOUR;
extern Text T_BACKGROUND;
extern Text T_CLICKS;
extern Text T_NEVER;
extern Text T_NOT_INSTALLED;
extern Text T_NO_RUNNER;
extern Text T_ENDED;
extern Text T_KILLED;
extern Text T_ALREADY_RUNNING;
extern Text T_RUNNING;
extern Text T_NO_TRACK;
extern Text T_EMPTY;
extern Text T_NO_FOLDER;
extern Text T_FILES_COUNT;
extern Text T_SAVE_FAILED;
extern Text T_NO_PICTURE;
extern Text T_HINT_GRID;
extern Text T_HINT_FILES;
extern Text T_HINT_SETTINGS;
extern Text T_CARD;
extern Text T_MEMORY;

// Each language by its own name, on the settings page.
extern const char *const LANGUAGE_NAMES[5];

// The key legend: the device's buttons, then the board's own (a null key is
// a heading); the meanings by language number.
struct HelpLine {
    const char *key;
    const char *meaning[5];
};
extern const HelpLine HELP_LINES[];
extern const int HELP_LINE_COUNT;
