// The home's file browser over the card and the memory: a folder is read
// once into memory (a folder of ten thousand files costs one pass), and the
// screen shows one page of it at a time.
#pragma once

#include <string>
#include <vector>

enum FileKind {
    FILE_FOLDER,
    FILE_PLAYABLE,      // the player's extensions: starts tunova with its path
    FILE_UPDATE_IMAGE,  // one of the updater's images in /mnt/memory/: starts updater
    FILE_OTHER,
};

struct FileEntry {
    std::string name;  // as the folder holds it, any bytes but "/" and NUL
    FileKind kind;
};

struct FileList {
    std::string folder;  // device path, no trailing "/" (but "/" itself)
    std::vector<FileEntry> entries;  // folders first, then by name as the player lists them
};

// The folders the browser starts from.
extern const char *const FILE_ROOTS[2];  // "/mnt/sd", "/mnt/memory"

// Reads the device folder `folder` ("." and ".." left out). 0, or -1 when it
// cannot be opened (the list is then empty).
int file_list_read(FileList *list, const std::string &folder);

// The number of pages of `page_size` rows (at least 1) and the page that
// holds entry `index`.
int file_list_pages(const FileList &list, int page_size);
inline int file_list_page_of(int index, int page_size) { return index / page_size; }

// The device path of entry `index`.
std::string file_list_path(const FileList &list, size_t index);
// The folder above `folder`, or "" at a root of the browser.
std::string file_list_parent(const std::string &folder);

// What the entry starts: the program and its arguments, each one argv entry
// (never a shell's words), or an empty list for a folder or another file.
std::vector<std::string> file_list_command(const FileList &list, size_t index);

// `name` as a line of the screen: control characters (a newline among them)
// and bytes that are not UTF-8 become "?", and a name longer than
// `max_chars` characters ends in "...".
std::string display_name(const std::string &name, size_t max_chars);
