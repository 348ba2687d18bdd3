#include "regular_file.h"

#include "kernel_controls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

int open_regular_file(const char *path, int flags)
{
    int fd = kc_open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        kc_close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

FILE *fopen_regular_file(const char *path, const char *mode)
{
    bool update = mode && strchr(mode, '+');
    int fd = open_regular_file(path, update ? O_RDWR : O_RDONLY);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, update ? "rb+" : "rb");
    if (!f)
        kc_close(fd);
    return f;
}

ssize_t read_up_to(int fd, void *buf, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = kc_read(fd, static_cast<char *>(buf) + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool write_all(int fd, const void *buf, size_t size, size_t *written)
{
    const char *p = static_cast<const char *>(buf);
    while (size > 0) {
        ssize_t w = kc_write(fd, p, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        size -= size_t(w);
        if (written)
            *written += size_t(w);
    }
    return true;
}

long read_regular_fd(int fd, char **data, size_t limit, bool keep_start)
{
    *data = nullptr;
    if (limit > size_t(LONG_MAX) - 1)
        limit = size_t(LONG_MAX) - 1;
    // The size is only a first guess: kernel files report 0, and a file may
    // grow while it is read.
    struct stat st;
    size_t room = 256;
    if (fstat(fd, &st) == 0 && st.st_size > 0 && size_t(st.st_size) < limit)
        room = size_t(st.st_size) + 1;
    if (room > limit + 1)
        room = limit + 1;
    char *buf = static_cast<char *>(malloc(room + 1));
    if (!buf)
        return READ_FILE_NO_MEMORY;
    size_t got = 0;
    for (;;) {
        ssize_t n = read_up_to(fd, buf + got, room - got);
        if (n < 0) {
            free(buf);
            return READ_FILE_NONE;
        }
        got += size_t(n);
        if (got > limit && keep_start) {
            got = limit;
            break;
        }
        if (got > limit) {
            free(buf);
            return READ_FILE_TOO_LONG;
        }
        if (got < room)
            break;
        // Full: one byte past the bound is enough to tell a file too long.
        size_t bigger = room * 2 < limit + 1 ? room * 2 : limit + 1;
        char *grown = static_cast<char *>(realloc(buf, bigger + 1));
        if (!grown) {
            free(buf);
            return READ_FILE_NO_MEMORY;
        }
        buf = grown;
        room = bigger;
    }
    buf[got] = '\0';
    *data = buf;
    return long(got);
}

long read_regular_file(const char *path, char **data, size_t limit, bool keep_start)
{
    *data = nullptr;
    int fd = open_regular_file(path);
    if (fd < 0)
        return READ_FILE_NONE;
    long n = read_regular_fd(fd, data, limit, keep_start);
    kc_close(fd);
    return n;
}
