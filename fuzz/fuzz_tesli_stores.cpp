// The bookmark and recent-book readers on arbitrary file contents: the first
// byte chooses the store, the call and whether the file is sealed with a
// valid checksum, the rest is the file. Whatever the
// file holds, nothing is read outside it or outside the records' slots, and a
// list handed back keeps its count within the slots.
#include "tesli/app_bookmark.h"
#include "tesli/app_recent.h"
#include "tesli/crc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string board;

ssize_t discard(void *, const char *, size_t n) { return ssize_t(n); }

// The file, sealed with its checksum when `seal` is set: so that records of
// any content pass the check and get read.
void put(const char *device_path, const uint8_t *data, size_t size, bool seal)
{
    FILE *f = std::fopen((board + device_path).c_str(), "wb");
    if (!f)
        __builtin_trap();
    std::fwrite(data, 1, size, f);
    if (seal) {
        const uint32_t crc = calc_crc32(0, data, int(size));
        const unsigned char le[4] = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
        std::fwrite(le, 1, 4, f);
    }
    std::fclose(f);
}

unsigned char BOOK[] = "/mnt/sd/books/fuzzed.txt";
const char *const BOOKMARK = "/boot/local/apps/read/bookmark/fuzzed.txt.bmark";
const char *const RECENT = "/usr/local/etc/recent.dat";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A board of the run's own in the working folder (the fuzz build's).
    board = std::filesystem::current_path().string() + "/tesli-stores-board." + std::to_string(getpid());
    std::filesystem::create_directories(board + "/boot/local/apps/read/bookmark");
    std::filesystem::create_directories(board + "/usr/local/etc");
    setenv("VX31_BOARD", board.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(board); });
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int op = data[0] % 6;
    const bool seal = data[0] & 0x80;
    ++data;
    --size;
    unsigned short text[200] = {0x41, 0x42};
    if (op < 4) {
        put(BOOKMARK, data, size, seal);
        bookmark_t bm;
        switch (op) {
        case 0:
            if (app_get_bookmark(BOOK, &bm) == 0)
                for (size_t i = 0; i < sizeof bm; ++i)
                    if (reinterpret_cast<const unsigned char *>(&bm)[i] != 0)
                        __builtin_trap();
            break;
        case 1:
            app_add_bookmark(BOOK, size % 5, 1, 2, 3, 4, text, 200);
            if (app_get_bookmark(BOOK, &bm) != 1)
                __builtin_trap();
            break;
        case 2:
            app_del_bookmark(BOOK, size % 7);
            break;
        case 3:
            app_update_lastbook(BOOK, 1, 2, 3, 4, 5);
            if (app_get_bookmark(BOOK, &bm) != 1 || bm.last_page != 5)
                __builtin_trap();
            break;
        }
    } else {
        put(RECENT, data, size, seal);
        recent_t list;
        if (op == 4) {
            app_get_recent(&list);
        } else {
            app_update_recent(BOOK);
            app_get_recent(&list);
            if (list.book_num < 1 || std::strncmp(list.path[0], reinterpret_cast<const char *>(BOOK), 256) != 0)
                __builtin_trap();
        }
        if (list.book_num < 0 || list.book_num > RECENT_BOOKS)
            __builtin_trap();
    }
    return 0;
}
