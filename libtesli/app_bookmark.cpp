// The reader's bookmark files, one per book file name.
#include "tesli/app_bookmark.h"

#include "guard.h"
#include "kernel_controls.h"
#include "stores.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/statfs.h>

// Each call works on the whole record: it turns the book path into a bookmark file name, reads the
// fixed-size record through tesli::read_record, changes it in memory and writes all of it back. No
// record is kept in memory between calls, so the file is the only shared state. A page of -1 marks
// a free slot, and num counts the used ones, so the two must change together.
static_assert(sizeof(bookmark_t) == 1364, "bookmark records are stored as they stand");
// The offsets leave 20 bytes for each of zoom_level, rotate and page (24 to 44, 44 to 64, 64 to
// 84). Moving a field would make existing files read back wrongly.
static_assert(offsetof(bookmark_t, num) == 20 && offsetof(bookmark_t, zoom_level) == 24 &&
                  offsetof(bookmark_t, rotate) == 44 && offsetof(bookmark_t, page) == 64 &&
                  offsetof(bookmark_t, content) == 84,
              "the stored layout has no padding");

namespace {

using tesli::Stored;

// The book's file: its file name (after the last "/", or the whole path)
// in the bookmark folder. False when the name does not fit a path.
bool bookmark_file(const unsigned char *book, char (&file)[1024])
{
    // The folder is dropped, so books with the same file name in different folders share one
    // record: "/mnt/sd/books/fuzzed.txt" gives "fuzzed.txt.bmark".
    if (!book)
        return false;
    const char *path = reinterpret_cast<const char *>(book);
    const char *slash = std::strrchr(path, '/');
    const int n = std::snprintf(file, sizeof file, "/boot/local/apps/read/bookmark/%s.bmark", slash ? slash + 1 : path);
    // snprintf returns the length it needed, so 1024 or more means the name was cut.
    return n > 0 && size_t(n) < sizeof file;
}

// Zero is a real page number, so zeroing alone would make each slot look used.
bookmark_t fresh(int type)
{
    bookmark_t bm;
    std::memset(&bm, 0, sizeof bm);
    bm.type = type;
    for (int i = 0; i < BOOKMARK_SLOTS; ++i)
        bm.zoom_level[i] = bm.rotate[i] = bm.page[i] = -1;
    return bm;
}

void free_slot(bookmark_t &bm, int idx)
{
    bm.zoom_level[idx] = bm.rotate[idx] = bm.page[idx] = -1;
    std::memset(bm.content[idx], 0, sizeof bm.content[idx]);
}

bool save(const char *file, const bookmark_t &bm) { return tesli::save_record(file, &bm, sizeof bm); }

}  // namespace

TESLI_EXPORT void sys_check_bmk_mm(void)
{
    tesli::guarded([] {
        struct statfs fs;
        if (statfs(kc_path("/usr/local/etc").c_str(), &fs) != 0)
            return;  // nothing known, nothing deleted
        if (tesli::bookmark_space_low(fs.f_bavail))
            kc_system("rm /usr/local/etc/bookmark/*");
    });
}

TESLI_EXPORT void app_create_bookmark(unsigned char *path, int type, bookmark_t *bm)
{
    char file[1024];
    // An existing file is left alone whatever its contents, and bm is then not filled in.
    if (!bookmark_file(path, file) || tesli::file_exists(file))
        return;
    const bookmark_t record = fresh(type);
    if (bm)
        *bm = record;
    save(file, record);
}

TESLI_EXPORT int app_get_bookmark(unsigned char *path, bookmark_t *info)
{
    bookmark_t record;
    char file[1024];
    long got = 0;
    const Stored stored = bookmark_file(path, file) ? tesli::read_record(file, &record, sizeof record, &got) : Stored::missing;
    if (stored == Stored::damaged)
        tesli::remove_record(file);
    if (stored == Stored::short_record)
        std::printf("read bookmark error, len = %d, size = %d\n", int(got), int(sizeof record));
    // A failed read hands back all zeros, pages included, not the -1 of a free slot; callers must
    // go by the return value.
    if (stored != Stored::valid)
        std::memset(&record, 0, sizeof record);
    if (info)
        *info = record;
    return stored == Stored::valid;
}

TESLI_EXPORT void app_add_bookmark(unsigned char *path, int idx, int type, int level, int rotate, int page,
                                   unsigned short *text, int nchar)
{
    char file[1024];
    if (idx < 0 || idx >= BOOKMARK_SLOTS || !bookmark_file(path, file))
        return;
    if (nchar > BOOKMARK_CHARS)
        nchar = BOOKMARK_CHARS;
    if (nchar < 0 || !text)
        nchar = 0;
    bookmark_t bm;
    const bool kept = tesli::read_record(file, &bm, sizeof bm) == Stored::valid;
    if (kept) {
        // Tested before the page is overwritten below: filling a free slot takes num from 2 to 3,
        // while replacing a used one leaves it at 3.
        if (bm.page[idx] == -1)
            ++bm.num;
    } else {
        bm = fresh(type);
        bm.num = 1;
    }
    bm.zoom_level[idx] = level;
    bm.rotate[idx] = rotate;
    bm.page[idx] = page;
    if (nchar > 0)
        std::memcpy(bm.content[idx], text, size_t(nchar) * sizeof text[0]);
    save(file, bm);
    if (kept)
        std::printf("The num of bookmark is %d\n", bm.num);
}

TESLI_EXPORT void app_del_bookmark(unsigned char *path, int idx)
{
    char file[1024];
    if (idx < 0 || idx >= BOOKMARK_SLOTS || !bookmark_file(path, file))
        return;
    bookmark_t bm;
    switch (tesli::read_record(file, &bm, sizeof bm)) {
    case Stored::missing:
        return;
    case Stored::damaged:
    case Stored::short_record:
        tesli::remove_record(file);
        return;
    case Stored::valid:
        break;
    }
    // Deleting a slot that is already free leaves num unchanged. Other slots keep their indexes.
    if (bm.page[idx] != -1)
        --bm.num;
    free_slot(bm, idx);
    save(file, bm);
    std::printf("The num of bookmark is %d\n", bm.num);
}

TESLI_EXPORT void app_update_lastbook(unsigned char *path, int type, int zoom, int landscape, int reflow, int page)
{
    char file[1024];
    if (!bookmark_file(path, file))
        return;
    bookmark_t bm;
    const Stored stored = tesli::read_record(file, &bm, sizeof bm);
    // An unreadable record is replaced by a fresh one, so its slots are lost; a valid one keeps
    // them.
    if (stored != Stored::valid)
        bm = fresh(type);
    bm.type = type;
    bm.zoom = zoom;
    bm.landscape = landscape;
    bm.reflow = reflow;
    bm.last_page = page;
    if (stored != Stored::missing) {
        save(file, bm);
        return;
    }
    std::puts("In Upate LastBook, create bookmark file!");
    std::puts(save(file, bm) ? "Create bookmark file ok!" : "Create bookmark file error!");
}
