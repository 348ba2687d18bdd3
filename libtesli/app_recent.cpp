// The list of the five books opened last.
#include "tesli/app_recent.h"

#include "stores.h"

#include <cstring>

static_assert(sizeof(recent_t) == 1284, "the recent list is stored as it stands");

namespace {

using tesli::Stored;

const char *const RECENT_FILE = "/usr/local/etc/recent.dat";

// The stored list; a stored count outside 0-5 is kept within the slots.
Stored load(recent_t &list)
{
    const Stored stored = tesli::read_record(RECENT_FILE, &list, sizeof list);
    if (list.book_num < 0)
        list.book_num = 0;
    if (list.book_num > RECENT_BOOKS)
        list.book_num = RECENT_BOOKS;
    return stored;
}

void save(const recent_t &list) { tesli::save_record(RECENT_FILE, &list, sizeof list); }

// Slots compare over at most their 256 bytes: a full slot has no zero.
bool same(const char (&slot)[RECENT_PATH_LEN], const char *path) { return std::strncmp(slot, path, RECENT_PATH_LEN) == 0; }

// Up to 256 bytes of path, the rest of the slot zero; a path of 256 bytes
// or more fills the slot without a zero.
void store(char (&slot)[RECENT_PATH_LEN], const char *path)
{
    std::memset(slot, 0, RECENT_PATH_LEN);
    for (int i = 0; i < RECENT_PATH_LEN && path[i]; ++i)
        slot[i] = path[i];
}

// Moves slots 0 .. n-1 one down (the last of five drops out) and puts path first.
void put_first(recent_t &list, int n, const char *path)
{
    if (n >= RECENT_BOOKS)
        n = RECENT_BOOKS - 1;
    std::memmove(list.path[1], list.path[0], size_t(n) * RECENT_PATH_LEN);
    store(list.path[0], path);
}

}  // namespace

TESLI_EXPORT void app_get_recent(recent_t *info)
{
    recent_t list;
    const Stored stored = load(list);
    if (stored == Stored::damaged || stored == Stored::short_record) {
        std::memset(&list, 0, sizeof list);
        save(list);
    }
    if (info)
        *info = list;
}

TESLI_EXPORT void app_update_recent(unsigned char *book)
{
    if (!book)
        return;
    const char *path = reinterpret_cast<const char *>(book);
    recent_t list;
    if (load(list) != Stored::valid) {
        std::memset(&list, 0, sizeof list);
        list.book_num = 1;
        store(list.path[0], path);
        save(list);
        return;
    }
    const int n = list.book_num;
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i)
        if (same(list.path[i], path))
            found = i;
    if (n < RECENT_BOOKS) {
        if (found >= 0)
            return;
        put_first(list, n, path);
        list.book_num = n + 1;
    } else if (found == 0) {
        return;
    } else {
        // Taking the entry out and moving the ones before it down is moving
        // those before it down over it.
        put_first(list, found > 0 ? found : RECENT_BOOKS, path);
    }
    // Slots past the count hold nothing.
    for (int i = list.book_num; i < RECENT_BOOKS; ++i)
        std::memset(list.path[i], 0, RECENT_PATH_LEN);
    save(list);
}

TESLI_EXPORT void app_override_recent(recent_t *info)
{
    if (info)
        save(*info);
}
