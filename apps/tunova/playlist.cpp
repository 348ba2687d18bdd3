#include "playlist.h"

#include "ap_attr.h"
#include "kernel_controls.h"
#include "player_state.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

const char *const playmode_names[PLAYMODE_COUNT][5] = {
    {"循环播放", "Loop", "ループ", "Lazo", "Повтор всех в папке"},
    {"顺序播放", "Order", "再生の順序", "Orden de juego", "Все в папке проиграть один раз"},
    {"随机播放", "Shuffle", "シャッフル", "Barajar", "Случайный выбор"},
    {"单曲循环", "Single Repeat", "繰り返し", "Single Repita", "Повтор одной песни"},
    {"单曲播放", "Single player", "シングルプレーヤー", "Un jugador", "Одну песню проиграть один раз"},
};

namespace {

// The playlist and its current track, written here alone and on the main
// thread only: the file the player was started with, its folder, the
// folder's playable entries, the current index and the current track's path.
const char *fileName = "";
char dirName[AP_PATH_SIZE];
char tmp_name[AP_PATH_SIZE];

const char *const playable_extensions[] = {".mp3", ".wav", ".wma", ".ape", ".flac", ".ogg", ".m4a", ".aac"};

struct dirent **namelist = nullptr;
int total_num = 0;
int cur_index = 0;

int lower_signed(char c)
{
    if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    return static_cast<signed char>(c);
}

// Byte by byte, each byte a signed number after folding A-Z to a-z; the end
// of a name counts as 0.
int signed_name_compare(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        int ca = lower_signed(*a);
        int cb = lower_signed(*b);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Kept: a playable name, not a directory, whose full path fits tmp_name. The
// entry's own type says whether it is a directory; only where it cannot (an
// unknown type, or a link, which counts as what it points to) is the entry
// looked at, by its name in the open folder `dir_fd`.
bool playable_entry(int dir_fd, const struct dirent *entry)
{
    if (!ap_playable_name(entry->d_name) || strlen(dirName) + strlen(entry->d_name) >= sizeof tmp_name)
        return false;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return entry->d_type != DT_DIR;
    struct stat st;
    if (fstatat(dir_fd, entry->d_name, &st, 0) != 0)
        return false;
    return !S_ISDIR(st.st_mode);
}

int entry_order(const void *a, const void *b)
{
    const struct dirent *x = *static_cast<const struct dirent *const *>(a);
    const struct dirent *y = *static_cast<const struct dirent *const *>(b);
    return ap_name_order(x->d_name, x->d_type == DT_DIR, y->d_name, y->d_type == DT_DIR);
}

// The kept entries of the folder, sorted, as scandir would give them: the
// count, or -1 when the folder cannot be read.
int list_folder(const char *dir, struct dirent ***list)
{
    *list = nullptr;
    DIR *d = opendir(dir);
    if (!d)
        return -1;
    std::vector<struct dirent *> kept;
    bool failed = false;
    while (const struct dirent *entry = readdir(d)) {
        if (!playable_entry(dirfd(d), entry))
            continue;
        // The entry may be shorter than a whole struct dirent: its header and
        // its name are copied.
        auto *copy = static_cast<struct dirent *>(calloc(1, sizeof(struct dirent)));
        if (!copy) {
            failed = true;
            break;
        }
        memcpy(copy, entry, offsetof(struct dirent, d_name));
        memcpy(copy->d_name, entry->d_name, strlen(entry->d_name) + 1);
        kept.push_back(copy);
    }
    closedir(d);
    if (!failed && !kept.empty()) {
        *list = static_cast<struct dirent **>(malloc(kept.size() * sizeof(struct dirent *)));
        failed = !*list;
    }
    if (failed) {
        for (struct dirent *e : kept)
            free(e);
        free(*list);
        *list = nullptr;
        return -1;
    }
    if (kept.empty())
        return 0;
    memcpy(*list, kept.data(), kept.size() * sizeof(struct dirent *));
    qsort(*list, kept.size(), sizeof(struct dirent *), entry_order);
    return int(kept.size());
}

void stop_playing()
{
    isStop = 1;
    isPlaying = 0;
    isPause = 0;
    change_flag = 0;
}

void step(int direction)
{
    if (direction)
        get_next_node();
    else
        get_prev_node();
    change_flag = 1;
}

}  // namespace

int ap_playable_name(const char *name)
{
    const char *extension = strrchr(name, '.');
    if (!extension)
        return 0;
    // Only as many characters as the extension has: ".mp" passes, ".mp4" and
    // ".mp3x" do not.
    size_t length = strlen(extension);
    for (const char *playable : playable_extensions)
        if (strncasecmp(extension, playable, length) == 0)
            return 1;
    return 0;
}

// Names beginning with "." go after all others, ".." first among them.
int ap_name_order(const char *a, bool a_is_dir, const char *b, bool b_is_dir)
{
    bool a_hidden = a[0] == '.';
    bool b_hidden = b[0] == '.';
    if (!a_hidden && !b_hidden) {
        if (a_is_dir != b_is_dir)
            return a_is_dir ? -1 : 1;
        return signed_name_compare(a, b);
    }
    if (a_hidden != b_hidden)
        return a_hidden ? 1 : -1;
    bool a_parent = strcmp(a, "..") == 0;
    bool b_parent = strcmp(b, "..") == 0;
    if (a_parent != b_parent)
        return a_parent ? -1 : 1;
    return signed_name_compare(a, b);
}

void ap_filelist_init(int, char **argv)
{
    ap_deinit_filelist();
    fileName = argv && argv[0] ? argv[0] : "";
    dirName[0] = '\0';

    const char *slash = strrchr(fileName, '/');
    size_t dir_length = slash ? size_t(slash - fileName) + 1 : 0;
    if (!slash || dir_length >= sizeof dirName) {
        printf("no directory in the music file path %s\n", fileName);
        return;
    }
    memcpy(dirName, fileName, dir_length);
    dirName[dir_length] = '\0';

    int found = list_folder(kc_path(dirName).c_str(), &namelist);
    if (found < 0) {
        namelist = nullptr;
        printf("can not read the directory %s\n", dirName);
        return;
    }
    total_num = found;

    const char *start_name = slash + 1;
    int start = 0;
    for (int i = 0; i < total_num; ++i)
        if (strcasecmp(namelist[i]->d_name, start_name) == 0) {
            start = i;
            break;
        }
    cur_index = start;
    printf("ap total_num = %d curindex = %d\n", total_num, start);
    if (total_num == 0) {
        printf("no music file in %s\n", dirName);
        return;
    }
    get_tmp_name();
}

void ap_deinit_filelist()
{
    if (namelist) {
        for (int i = 0; i < total_num; ++i)
            free(namelist[i]);
        free(namelist);
    }
    namelist = nullptr;
    total_num = 0;
    cur_index = 0;
    tmp_name[0] = '\0';
}

int get_total_num() { return total_num; }
int get_cur_index() { return cur_index; }
const char *get_dir_name() { return dirName; }

const char *get_entry_name(int index)
{
    return index >= 0 && index < total_num ? namelist[index]->d_name : nullptr;
}

char *get_tmp_name()
{
    // Without a track there is no path; the filter keeps only names whose
    // full path fits.
    const char *name = get_entry_name(get_cur_index());
    if (name)
        snprintf(tmp_name, sizeof tmp_name, "%s%s", dirName, name);
    else
        tmp_name[0] = '\0';
    printf("dirNAME  = %s\n", dirName);
    printf("cur file name = %s\n", tmp_name);
    return tmp_name;
}

char *get_ap_cur_filename() { return tmp_name; }

int get_next_node()
{
    if (total_num <= 0)
        return get_cur_index();
    int next = get_cur_index() + 1;
    cur_index = next >= total_num ? 0 : next;
    return get_cur_index();
}

int get_next_node_order()
{
    cur_index = get_cur_index() + 1;
    return get_cur_index();
}

int get_prev_node()
{
    if (total_num <= 0)
        return get_cur_index();
    int prev = get_cur_index() - 1;
    cur_index = prev < 0 ? total_num - 1 : prev;
    return get_cur_index();
}

void repeat_mod(int direction, int manual)
{
    // Without a playable file there is no track to change to.
    if (total_num <= 0)
        return;
    int mode = get_ap_playmode();
    // Seeded with the time in seconds on every call: two changes within one
    // second draw the same number.
    srand(unsigned(time(nullptr)));
    int r = rand();

    switch (mode) {
    case PLAYMODE_LOOP:
        step(direction);
        break;
    case PLAYMODE_ORDER:
        if (manual) {
            step(direction);
        } else if (get_cur_index() >= 0 && get_cur_index() < total_num - 1) {
            get_next_node_order();
            change_flag = 1;
        } else {
            stop_playing();
        }
        break;
    case PLAYMODE_SHUFFLE: {
        r %= total_num;
        int moved = direction ? get_cur_index() + r : get_cur_index() - r;
        cur_index = ((moved % total_num) + total_num) % total_num;
        change_flag = 1;
        break;
    }
    case PLAYMODE_SINGLE_REPEAT:
        if (manual)
            step(direction);
        else
            change_flag = 1;
        break;
    case PLAYMODE_SINGLE:
        if (manual)
            step(direction);
        else
            stop_playing();
        break;
    default:
        break;
    }
}
