// Saves a new record over a sealed file on the board named by VX31_BOARD, the
// way the power-cut test wants it cut short:
//   powercut_save sealed|inplace PATH RECORD
//   powercut_save bookmark BOOK | recent BOOK
// "sealed" saves through a temporary file and a rename; "inplace" rewrites the
// file where it stands and appends the checksum afterwards; "bookmark" stores
// slot 0 of the book's bookmark file, "recent" opens the book in the recent
// list (libtesli).
#include "crc.h"
#include "kernel_controls.h"
#include "tesli/app_bookmark.h"
#include "tesli/app_recent.h"

#include <cstdio>
#include <cstring>

namespace {

int save_in_place(const char *path, const char *record)
{
    FILE *f = kc_fopen(path, "rb+");
    if (!f)
        return 1;
    size_t n = strlen(record);
    bool ok = kc_ftruncate(fileno(f), 0) == 0 && kc_fwrite(record, 1, n, f) == n && kc_fflush(f) == 0 &&
              kc_fsync(fileno(f)) == 0;
    fclose(f);
    if (!ok)
        return 1;
    add_crc_file(path);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "bookmark") == 0) {
        unsigned short text[] = {'n', 'e', 'w'};
        app_add_bookmark(reinterpret_cast<unsigned char *>(argv[2]), 0, 1, 100, 0, 33, text, 3);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "recent") == 0) {
        app_update_recent(reinterpret_cast<unsigned char *>(argv[2]));
        return 0;
    }
    if (argc != 4) {
        fprintf(stderr, "usage: %s sealed|inplace PATH RECORD\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "sealed") == 0)
        return save_sealed_file(argv[2], argv[3], strlen(argv[3])) == 0 ? 0 : 1;
    if (strcmp(argv[1], "inplace") == 0)
        return save_in_place(argv[2], argv[3]);
    fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
