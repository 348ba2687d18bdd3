// Runs one save of the suite on the board named by VX31_BOARD, for the
// power-cut test to cut short:
//   powercut_save SAVE old|new
// "old" and "new" save the two records that the test tells apart. The saves
// are those of the suite (the library's bookmark file and recent list among
// them), plus two faulty copies of the sealed save (one without the file's
// sync, one without the folder's) and saves in place (of a sealed file and of
// key=value lines) and a seal added in place, which show that the test finds
// what each gets wrong. "recording" makes a recording the way the voice
// recorder does. On a host build the board home's save of the launcher's
// settings and their checksum is there too (with two faulty copies), and
// "SAVE recover" runs what the home runs at its start after a cut.
#include "ap_attr.h"
#include "board.h"
#include "crc.h"
#include "kvconfig.h"
#include "kernel_controls.h"
#include "tesli/app_bookmark.h"
#include "tesli/app_recent.h"
#include "wav_file.h"

#ifdef VX31_HOME
#include "launcher_file.h"
#include "settings.h"
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace {

const char *const LAUNCHER_FILE = "/usr/etc/ap/ap_attr.ini";

std::string record(bool newer)
{
    return newer ? "mode=4;volume=30;" : "mode=2;volume=12;track=/mnt/memory/music/old song.mp3;";
}

int sealed(bool newer)
{
    std::string r = record(newer);
    return save_sealed_file(LAUNCHER_FILE, r.data(), r.size());
}

int player_attributes(bool newer)
{
    if (ap_init_attr() != 0)
        return -1;
    ap_attr->vol = newer ? 30 : 12;
    ap_attr->playmode = newer ? 4 : 2;
    ap_attr->eq = newer ? 7 : 3;
    int written = WriteApAttr(AP_ATTR_FILE);
    ap_deinit_attr();
    return written == int(sizeof(ApAttr)) ? 0 : -1;
}

// The sealed save's steps with one sync left out.
int sealed_without(bool file_sync, bool folder_sync, bool newer)
{
    std::string r = record(newer);
    unsigned char crc[4];
    uint32_t value = calc_crc32(0, reinterpret_cast<const unsigned char *>(r.data()), int(r.size()));
    for (int i = 0; i < 4; ++i)
        crc[i] = static_cast<unsigned char>(value >> (8 * i));
    std::string temporary = std::string(LAUNCHER_FILE) + ".tmp";
    kc_unlink(temporary.c_str());
    int fd = kc_open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || kc_write(fd, r.data(), r.size()) != ssize_t(r.size()) || kc_write(fd, crc, 4) != 4)
        return -1;
    if (file_sync && kc_fsync(fd) != 0)
        return -1;
    kc_close(fd);
    if (kc_rename(temporary.c_str(), LAUNCHER_FILE) != 0)
        return -1;
    int dir = kc_open("/usr/etc/ap", O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return -1;
    int synced = folder_sync ? kc_fsync(dir) : 0;
    kc_close(dir);
    return synced;
}

int in_place(bool newer)
{
    std::string r = record(newer);
    FILE *f = kc_fopen(LAUNCHER_FILE, "rb+");
    if (!f)
        return sealed(newer);  // the first record
    bool ok = kc_ftruncate(fileno(f), 0) == 0 && kc_fwrite(r.data(), 1, r.size(), f) == r.size() &&
              kc_fflush(f) == 0 && kc_fsync(fileno(f)) == 0;
    fclose(f);
    if (!ok)
        return -1;
    add_crc_file(LAUNCHER_FILE);
    return 0;
}

// The record put in place whole, then sealed where it lies, as the suite's
// older saves do: add_crc_file's own sync is all that keeps the seal.
int sealed_where_it_lies(bool newer)
{
    std::string r = record(newer);
    if (save_replacing_file(LAUNCHER_FILE, r.data(), r.size()) != 0)
        return -1;
    add_crc_file(LAUNCHER_FILE);
    return 0;
}

const char *const VIDEO_SETTINGS = "/usr/etc/mplayer/vidset.conf";

// The video settings' pairs, with a pair of the video player's own.
int video_settings(bool newer, bool in_place)
{
    const std::string text = newer ? "subtitles=on\nDisplaymode=FULL SCREEN\nLastPlayPos=1\nVolume=45\n"
                                   : "subtitles=on\nDisplaymode=REAL SIZE\nLastPlayPos=0\nVolume=30\n";
    config_file_struct cf;
    cfg_init_config_file_struct(&cf);
    cfg_parse_config_text(&cf, text.data(), text.size());
    int result = -1;
    if (!in_place) {
        result = cfg_write_config_file(&cf, VIDEO_SETTINGS);
    } else if (FILE *f = kc_fopen(VIDEO_SETTINGS, "w")) {
        // Truncated as it opens, then written line by line and synced.
        result = cfg_write_config_stream(&cf, f) == 0 && kc_fsync(fileno(f)) == 0 ? 0 : -1;
        fclose(f);
    }
    cfg_free_config_file_struct(&cf);
    return result;
}

// The library's stores: the old record, and the new one made from it (the
// old one first when there is none), so that the new bytes are always the
// same.
unsigned char BOOK[] = "/mnt/sd/books/book.txt";

int bookmark(bool newer)
{
    unsigned short text[] = {'p', 'a', 'g', 'e'};
    bookmark_t bm;
    if (!newer || !app_get_bookmark(BOOK, &bm))
        app_add_bookmark(BOOK, 1, 1, 100, 0, 12, text, 4);
    if (newer)
        app_add_bookmark(BOOK, 0, 1, 150, 90, 33, text, 2);
    return 0;
}

int recent(bool newer)
{
    unsigned char old_book[] = "/mnt/sd/books/old.txt";
    recent_t list;
    app_get_recent(&list);
    if (!newer || list.book_num == 0)
        app_update_recent(old_book);
    if (newer)
        app_update_recent(BOOK);
    return 0;
}

// 12 blocks of counting frames (frame i holds i) into a new WAV file, a
// checkpoint after the 4th and the 8th, then finished. What the file's
// creation, each checkpoint and the finish made durable goes to the board's
// recording.log ("created 0", "durable N", "finished N", in bytes of
// samples), which no power cut reaches.
int recording(bool)
{
    const char *const path = "/mnt/memory/record/record00000000.wav";
    WavFile wav;
    if (wav_create(&wav, path) != 0)
        return -1;
    board_log("recording.log", "created 0");
    uint32_t frame = 0;
    for (int b = 1; b <= 12; ++b) {
        unsigned char block[4096];
        for (size_t at = 0; at < sizeof block; at += 4, ++frame)
            memcpy(block + at, &frame, 4);
        if (!wav_append(&wav, block, sizeof block))
            return -1;
        if (b % 4 == 0 && b < 12) {
            if (wav_checkpoint(&wav) != 0)
                return -1;
            board_log("recording.log", "durable " + std::to_string(wav.data_bytes));
        }
    }
    if (wav_finish(&wav) != 0)
        return -1;
    board_log("recording.log", "finished " + std::to_string(wav.data_bytes));
    return 0;
}

#ifdef VX31_HOME
int launcher_settings(bool newer, LauncherSaveFault fault)
{
    LauncherSettings s = {newer ? LANG_RUSSIAN : LANG_ENGLISH, "/usr/local/dmenu/wallpapers/wallp.png",
                          "/usr/local/dmenu/resources/sounds/s2/", newer ? 90 : 60, newer ? 15 : 30,
                          newer ? "#FFB254" : "#FFFFFF", newer ? 40 : 60};
    return launcher_save(s, fault);
}
#endif

struct Save {
    const char *name;
    int (*run)(bool newer);
    int (*recover)() = nullptr;
};

const Save saves[] = {
    {"sealed", sealed},
    {"player-attributes", player_attributes},
    {"bookmark", bookmark},
    {"recent", recent},
    {"no-file-sync", [](bool newer) { return sealed_without(false, true, newer); }},
    {"no-folder-sync", [](bool newer) { return sealed_without(true, false, newer); }},
    {"in-place", in_place},
    {"add-crc-file", sealed_where_it_lies},
    {"video-settings", [](bool newer) { return video_settings(newer, false); }},
    {"video-settings-in-place", [](bool newer) { return video_settings(newer, true); }},
    {"recording", recording},

#ifdef VX31_HOME
    {"launcher-settings", [](bool newer) { return launcher_settings(newer, LAUNCHER_SAVE_COMPLETE); },
     [] { return launcher_recover() >= 0 ? 0 : -1; }},
    {"launcher-settings-no-file-sync", [](bool newer) { return launcher_settings(newer, LAUNCHER_SAVE_NO_FILE_SYNC); },
     [] { return launcher_recover() >= 0 ? 0 : -1; }},
    {"launcher-settings-no-folder-sync",
     [](bool newer) { return launcher_settings(newer, LAUNCHER_SAVE_NO_FOLDER_SYNC); },
     [] { return launcher_recover() >= 0 ? 0 : -1; }},
#endif
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3)
        for (const Save &s : saves) {
            if (strcmp(argv[1], s.name) != 0)
                continue;
            if (!strcmp(argv[2], "old") || !strcmp(argv[2], "new"))
                return s.run(strcmp(argv[2], "new") == 0) == 0 ? 0 : 1;
            if (!strcmp(argv[2], "recover") && s.recover)
                return s.recover() == 0 ? 0 : 1;
        }
    fprintf(stderr, "usage: %s SAVE old|new|recover\n", argv[0]);
    return 2;
}
