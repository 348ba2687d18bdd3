/*
 * Reads a folder into a sorted list whose entries are classified once, at reading time. Paging,
 * paths and the command to start are then worked out from that list without touching the disk
 * again. Indexes refer to the sorted order, so they hold only until the next file_list_read of the
 * same list. display_name makes text for the screen alone; paths are built from the raw name.
 */
#include "file_list.h"

#include "kernel_controls.h"
#include "playlist.h"

#include <algorithm>
#include <cstring>

const char *const FILE_ROOTS[2] = {"/mnt/sd", "/mnt/memory"};

namespace {

// The updater's five images, as it looks for them.
const char *const UPDATE_IMAGES[] = {"mbr-uboot-msc.bin", "uImage", "rootfs.ext3", "appfs.ext3", "configfs.ext3"};
const char *const MEMORY_FOLDER = "/mnt/memory";

bool is_folder(const std::string &folder, const struct dirent *e)
{
    if (e->d_type == DT_DIR)
        return true;
    // Only an unknown type or a symbolic link needs the slower kc_stat; if that fails, the entry
    // counts as no folder.
    if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK)
        return false;
    struct stat st;
    return kc_stat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileKind kind_of(const std::string &folder, const char *name, bool folder_entry)
{
    if (folder_entry)
        return FILE_FOLDER;
    // The comparison is exact, so an image in a subfolder of the memory is an ordinary file.
    if (folder == MEMORY_FOLDER)
        for (const char *image : UPDATE_IMAGES)
            if (strcmp(name, image) == 0)
                return FILE_UPDATE_IMAGE;
    return ap_playable_name(name) ? FILE_PLAYABLE : FILE_OTHER;
}

}  // namespace

int file_list_read(FileList *list, const std::string &folder)
{
    list->folder = folder;
    // Cleared before the open, so a failure leaves no entries of the previous folder.
    list->entries.clear();
    DIR *dir = kc_opendir(folder.c_str());
    if (!dir)
        return -1;
    while (const struct dirent *e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        list->entries.push_back({e->d_name, kind_of(folder, e->d_name, is_folder(folder, e))});
    }
    closedir(dir);
    std::sort(list->entries.begin(), list->entries.end(), [](const FileEntry &a, const FileEntry &b) {
        return ap_name_order(a.name.c_str(), a.kind == FILE_FOLDER, b.name.c_str(), b.kind == FILE_FOLDER) < 0;
    });
    return 0;
}

int file_list_pages(const FileList &list, int page_size)
{
    int n = int(list.entries.size());
    // Rounds up: with 10 rows, 20 entries give 29 / 10 = 2 pages and 21 give 30 / 10 = 3.
    // page_size must be above 0.
    return n == 0 ? 1 : (n + page_size - 1) / page_size;
}

std::string file_list_path(const FileList &list, size_t index)
{
    // at() throws std::out_of_range for an index past the list.
    const std::string &name = list.entries.at(index).name;
    return list.folder == "/" ? "/" + name : list.folder + "/" + name;
}

std::string file_list_parent(const std::string &folder)
{
    for (const char *root : FILE_ROOTS)
        if (folder == root)
            return "";
    size_t slash = folder.rfind('/');
    // "/mnt/sd/music" gives "/mnt/sd"; a folder directly under "/" gives "".
    return slash == 0 || slash == std::string::npos ? "" : folder.substr(0, slash);
}

std::vector<std::string> file_list_command(const FileList &list, size_t index)
{
    switch (list.entries.at(index).kind) {
    case FILE_PLAYABLE:
        return {"tunova", file_list_path(list, index)};
    case FILE_UPDATE_IMAGE:
        return {"updater"};
    default:
        return {};
    }
}

std::string display_name(const std::string &name, size_t max_chars)
{
    std::string out;
    size_t chars = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name.data());
    const unsigned char *end = p + name.size();
    while (p < end) {
        // Tested only while bytes remain, so a name of exactly max_chars stays whole. The dots
        // come on top: "abcd" with 3 gives "abc...".
        if (chars == max_chars) {
            out += "...";
            break;
        }
        unsigned c = *p;
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && size_t(end - p) >= len;
        for (size_t i = 1; ok && i < len; ++i)
            ok = (p[i] & 0xC0) == 0x80;
        // Overlong forms and surrogates are not UTF-8 either.
        if (ok && len == 2)
            ok = c >= 0xC2;
        if (ok && len == 3)
            ok = !(c == 0xE0 && p[1] < 0xA0) && !(c == 0xED && p[1] >= 0xA0);
        // Also refuses code points above U+10FFFF, which start at F4 90.
        if (ok && len == 4)
            ok = c <= 0xF4 && !(c == 0xF0 && p[1] < 0x90) && !(c == 0xF4 && p[1] >= 0x90);
        if (!ok) {
            out += '?';
            // Skips just the one byte, so a valid character right after a broken sequence
            // survives: C3 41 becomes "?A".
            ++p;
        } else if (len == 1 && (c < 0x20 || c == 0x7F)) {
            out += '?';
            ++p;
        } else {
            out.append(reinterpret_cast<const char *>(p), len);
            p += len;
        }
        ++chars;
    }
    return out;
}
