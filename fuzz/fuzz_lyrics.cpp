// Any bytes as the lyrics file beside a track: lrcParse builds a list, the
// lookups walk it, and the list is freed.
#include "lyrics.h"

#include "program.h"
#include "tesli/converts.h"
#include "tesli/detect.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kLyrics[] = "/mnt/sd/music/fuzz.lrc";
std::string board_root;
std::string lyrics_on_host;

void remove_board()
{
    std::error_code ignored;
    fs::remove_all(board_root, ignored);
}

// The text of a timed line is zero-terminated inside its room.
void check_text(const uint16_t *text)
{
    if (!text)
        return;
    int n = 0;
    while (n <= LRC_TEXT_MAX && text[n] != 0)
        ++n;
    if (n > LRC_TEXT_MAX)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A board of the fuzzer's own, with the player's code tables where
    // tunova reads them.
    const fs::path board = fs::path(FUZZ_WORK_DIR) / ("lyrics-board." + std::to_string(getpid()));
    const fs::path tables = board / "usr/local/apps/tunova/table";
    fs::create_directories(tables);
    fs::create_directories(board / "mnt/sd/music");
    for (const auto &entry : fs::directory_iterator(PLAYER_TABLE_DIR))
        fs::copy_file(entry.path(), tables / entry.path().filename(), fs::copy_options::overwrite_existing);
    board_root = board.string();
    std::atexit(remove_board);
    setenv("VX31_BOARD", board.c_str(), 1);
    lyrics_on_host = (board / "mnt/sd/music/fuzz.lrc").string();
    program_select(PROGRAM_TUNOVA);
    if (convert_init() != 1)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        std::ofstream out(lyrics_on_host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    const int set = lrcParse(kLyrics);
    if (set < 0 || set > CHAR_SET_BIG5)
        abort();

    const SequenceList *list = get_lrc_list();
    if (list) {
        if (list->count < 0 || list->count > LRC_LIST_MAX)
            abort();
        for (int i = 0; i < list->count; ++i) {
            const auto *item = static_cast<const LrcItem *>(list->items[i]);
            if (item->time < 0 || (i > 0 && static_cast<const LrcItem *>(list->items[i - 1])->time > item->time))
                abort();
            check_text(item->text);
        }
    }
    for (int t : {INT_MIN, -1, 0, 1, 30, 65, 600, 60039, INT_MAX}) {
        check_text(get_lyric_by_time(t));
        check_text(get_lyric_by_next_time());
    }
    lrc_list_free();
    return 0;
}
