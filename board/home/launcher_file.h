// The launcher's settings file and its checksum file, as the home owns them.
//
// The home reads the pair through the suite's own reader (sys_init,
// get_sys_language) and writes it so that the readers find either the old
// pair, the new pair, or no settings file (their defaults) after a power cut
// at any instant; launcher_recover, run when the home starts, then finishes
// or drops an interrupted save, which leaves the old pair or the new one.
#pragma once

#include <string>

// The launcher's settings that the home's settings page shows.
struct LauncherSettings {
    int language;            // LANG_CHINESE .. LANG_RUSSIAN
    std::string background;  // absolute device path of the background picture
    std::string sound;       // device folder of the key-click sounds, with its trailing "/"
    int bright;              // backlight level
    int dimmer;              // dimmer delay in seconds, 0 never
    std::string colour;      // text colour as "#RRGGBB"
    int volume;              // system volume in percent
};

extern const char *const LAUNCHER_FILE;        // "/usr/etc/dmenu/dmenu.ini"
extern const char *const LAUNCHER_CRC_FILE;    // "/usr/etc/dmenu/crc_tmp.ini"
extern const char *const LAUNCHER_FILE_NEW;    // the save's new settings file
extern const char *const LAUNCHER_CRC_FILE_NEW;

// The settings as the programs see them now (their defaults when the pair is
// missing or does not check).
LauncherSettings launcher_read();

// The text of the settings file for `s`: the theme word line first, then one
// "Key = value" line per setting, each line ending with "\n".
std::string launcher_text(const LauncherSettings &s);

// Steps of the save that a power-cut test may leave out to show that it
// catches the fault.
enum LauncherSaveFault {
    LAUNCHER_SAVE_COMPLETE = 0,
    LAUNCHER_SAVE_NO_FILE_SYNC = 1,
    LAUNCHER_SAVE_NO_FOLDER_SYNC = 2,
};

// Writes the pair for `s`:
//  1. both new files under their own names beside the pair, each written
//     whole and synced, then the folder synced;
//  2. the old settings file removed, folder synced: the readers see no
//     settings file (defaults), never the old file with the new checksum;
//  3. the new checksum file renamed over the old one, folder synced;
//  4. the new settings file renamed into place, folder synced: the new pair.
// 0, or -1 when a step failed (the old pair stays when it fails in step 1).
int launcher_save(const LauncherSettings &s, LauncherSaveFault fault = LAUNCHER_SAVE_COMPLETE);

// Ends what a save cut short: with the settings file in place the leftover
// new files go (the pair is old or new); without it, new files that check
// are put in place (steps 3 and 4 again). 1 when it changed something.
int launcher_recover();
