#include "kernel_file.h"

#include "kernel_controls.h"
#include "regular_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

void write_proc_int(const char *path, int value)
{
    char record[32] = {};
    snprintf(record, sizeof record, "%d", value);
    // Written over the file's start, and cut to the record only when the
    // file held more: where a kernel file is a plain file (the board), a
    // truncation before every write frees and allocates its block again,
    // which costs milliseconds on a disk with discards.
    int fd = kc_open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    (void)!kc_write(fd, record, sizeof record);
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > off_t(sizeof record))
        kc_ftruncate(fd, sizeof record);
    kc_close(fd);
}

int leading_int(const char *text)
{
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text)
        return 0;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int read_proc_int(const char *path, bool *opened)
{
    int fd = open_regular_file(path);
    if (opened)
        *opened = fd >= 0;
    if (fd < 0)
        return 0;
    char line[9] = {};  // one line of at most 8 characters
    ssize_t got = read_up_to(fd, line, sizeof line - 1);
    kc_close(fd);
    if (got <= 0)
        return 0;
    // The line ends after its "\n", as fgets would have read it.
    char *end = static_cast<char *>(memchr(line, '\n', size_t(got)));
    if (end)
        end[1] = '\0';
    return leading_int(line);
}
