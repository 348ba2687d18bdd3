#include "launcher_file.h"

#include "crc.h"
#include "kernel_controls.h"
#include "regular_file.h"
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

const char *const LAUNCHER_FILE = "/usr/etc/dmenu/dmenu.ini";
const char *const LAUNCHER_CRC_FILE = "/usr/etc/dmenu/crc_tmp.ini";
const char *const LAUNCHER_FILE_NEW = "/usr/etc/dmenu/dmenu.ini.new";
const char *const LAUNCHER_CRC_FILE_NEW = "/usr/etc/dmenu/crc_tmp.ini.new";

namespace {

const char *const LAUNCHER_FOLDER = "/usr/etc/dmenu";

// "/path/" for a sound folder as the reader gives it back (the default has no
// leading slash; the file's value keeps its trailing one).
std::string sound_folder(const char *dir)
{
    std::string s = dir;
    if (s.empty() || s[0] != '/')
        s.insert(0, "/");
    if (s.back() != '/')
        s.push_back('/');
    return s;
}

bool sync_folder(LauncherSaveFault fault)
{
    if (fault == LAUNCHER_SAVE_NO_FOLDER_SYNC)
        return true;
    int dir = kc_open(LAUNCHER_FOLDER, O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return false;
    bool ok = kc_fsync(dir) == 0;
    kc_close(dir);
    return ok;
}

// A new file of its own (whatever had the name goes first; a link there is
// never followed), written whole and synced.
bool write_new_file(const char *path, const void *data, size_t size, LauncherSaveFault fault)
{
    kc_unlink(path);
    int fd = kc_open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, data, size) || size == 0;
    if (ok && fault != LAUNCHER_SAVE_NO_FILE_SYNC)
        ok = kc_fsync(fd) == 0;
    ok = kc_close(fd) == 0 && ok;
    if (!ok)
        kc_unlink(path);
    return ok;
}

bool exists(const char *path)
{
    struct stat st;
    return kc_stat(path, &st) == 0;
}

// 1 when the settings file `data` matches the checksum file `crc`; quiet
// (check_file_crc_new prints its lengths, and drops a checksum file of the
// wrong size, which is only ever one of the save's own new files here).
bool pair_checks(const char *data, const char *crc)
{
    if (!exists(data) || !exists(crc))
        return false;
    fflush(stdout);
    return check_file_crc_new(data, crc) == 1;
}

}  // namespace

LauncherSettings launcher_read()
{
    sys_init();
    LauncherSettings s;
    s.language = get_sys_language();
    s.background = get_sys_background_dir();
    s.sound = sound_folder(get_sys_sound_dir());
    s.bright = get_sys_bklight();
    s.dimmer = sys_bklight_time;
    const SDL_Color *c = get_sys_text_color();
    char colour[8];
    snprintf(colour, sizeof colour, "#%02X%02X%02X", c->r, c->g, c->b);
    s.colour = colour;
    s.volume = get_sys_volume();
    return s;
}

std::string launcher_text(const LauncherSettings &s)
{
    int language = s.language >= LANG_CHINESE && s.language <= LANG_RUSSIAN ? s.language : LANG_CHINESE;
    // Eight bytes before the theme word, which the readers skip.
    std::string t = "Theme = ";
    t += language_str[language];
    t += "\nBackground = \"" + s.background + "\"\n";
    t += "Sound = \"" + s.sound + "\"\n";
    t += "Bright = " + std::to_string(s.bright) + "\n";
    t += "DimmerDelay = " + std::to_string(s.dimmer) + "\n";
    t += "FontColor = \"" + s.colour + "\"\n";
    t += "SndVol = " + std::to_string(s.volume) + "\n";
    return t;
}

int launcher_save(const LauncherSettings &s, LauncherSaveFault fault)
{
    const std::string text = launcher_text(s);
    uint32_t crc = calc_crc32(0, reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    const unsigned char stored[4] = {Uint8(crc), Uint8(crc >> 8), Uint8(crc >> 16), Uint8(crc >> 24)};
    kc_mkdir("/usr/etc", 0755);
    kc_mkdir(LAUNCHER_FOLDER, 0755);
    // 1. Both new files durable before the pair is touched.
    if (!write_new_file(LAUNCHER_FILE_NEW, text.data(), text.size(), fault) ||
        !write_new_file(LAUNCHER_CRC_FILE_NEW, stored, sizeof stored, fault) || !sync_folder(fault)) {
        kc_unlink(LAUNCHER_FILE_NEW);
        kc_unlink(LAUNCHER_CRC_FILE_NEW);
        return -1;
    }
    // 2. No settings file while the checksum changes: the readers fall back
    // to their defaults rather than see the old file with the new checksum.
    if ((kc_unlink(LAUNCHER_FILE) != 0 && errno != ENOENT) || !sync_folder(fault))
        return -1;
    // 3. and 4. The checksum first, then the file it checks.
    if (kc_rename(LAUNCHER_CRC_FILE_NEW, LAUNCHER_CRC_FILE) != 0 || !sync_folder(fault))
        return -1;
    if (kc_rename(LAUNCHER_FILE_NEW, LAUNCHER_FILE) != 0 || !sync_folder(fault))
        return -1;
    return 0;
}

int launcher_recover()
{
    bool changed = false;
    if (exists(LAUNCHER_FILE)) {
        // Cut before step 2 (the old pair) or after step 4 (the new one).
        for (const char *p : {LAUNCHER_FILE_NEW, LAUNCHER_CRC_FILE_NEW})
            changed = kc_unlink(p) == 0 || changed;
        if (changed)
            sync_folder(LAUNCHER_SAVE_COMPLETE);
        return changed;
    }
    if (pair_checks(LAUNCHER_FILE_NEW, LAUNCHER_CRC_FILE_NEW)) {
        // Cut after step 2: both new files are whole.
        kc_rename(LAUNCHER_CRC_FILE_NEW, LAUNCHER_CRC_FILE);
        sync_folder(LAUNCHER_SAVE_COMPLETE);
        changed = true;
    }
    if (pair_checks(LAUNCHER_FILE_NEW, LAUNCHER_CRC_FILE)) {
        // Cut after step 3.
        kc_rename(LAUNCHER_FILE_NEW, LAUNCHER_FILE);
        sync_folder(LAUNCHER_SAVE_COMPLETE);
        return 1;
    }
    // Nothing whole to finish (a first save cut in step 1): no settings file,
    // as before the save.
    for (const char *p : {LAUNCHER_FILE_NEW, LAUNCHER_CRC_FILE_NEW})
        changed = kc_unlink(p) == 0 || changed;
    if (changed)
        sync_folder(LAUNCHER_SAVE_COMPLETE);
    return changed;
}
