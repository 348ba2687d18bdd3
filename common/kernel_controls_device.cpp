// Device side of the kernel controls: the real calls, paths as they stand.
// Nothing here needs the C++ runtime, so that the tools of the C library
// alone can link it (kc_path, which returns a std::string, has its own file).
#include "kernel_controls.h"
#include "kernel_controls_spawn.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

FILE *kc_fopen(const char *path, const char *mode) { return fopen(path, mode); }
// open uses mode only when the flags ask it to create a file, so the default of 0 suits plain
// opens.
int kc_open(const char *path, int flags, mode_t mode) { return open(path, flags, mode); }
int kc_close(int fd) { return close(fd); }
int kc_access(const char *path, int how) { return access(path, how); }
int kc_unlink(const char *path) { return unlink(path); }
int kc_stat(const char *path, struct stat *st) { return stat(path, st); }
int kc_lstat(const char *path, struct stat *st) { return lstat(path, st); }
int kc_mkdir(const char *path, mode_t mode) { return mkdir(path, mode); }
DIR *kc_opendir(const char *path) { return opendir(path); }

ssize_t kc_read(int fd, void *buf, size_t len) { return read(fd, buf, len); }
off_t kc_lseek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }

// May write fewer bytes than len, so the caller has to check the result.
ssize_t kc_write(int fd, const void *buf, size_t len) { return write(fd, buf, len); }
int kc_fsync(int fd) { return fsync(fd); }
int kc_ftruncate(int fd, off_t len) { return ftruncate(fd, len); }
int kc_rename(const char *from, const char *to) { return rename(from, to); }
// The bytes may stay in the stream's buffer: a save needs kc_fflush and then kc_fsync on the
// descriptor to reach the storage.
size_t kc_fwrite(const void *buf, size_t size, size_t count, FILE *f) { return fwrite(buf, size, count, f); }
int kc_fflush(FILE *f) { return fflush(f); }

int kc_ioctl(int fd, unsigned long request, void *arg) { return ioctl(fd, request, arg); }
void *kc_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t offset)
{
    // Failure comes back as MAP_FAILED, not as null.
    return mmap(addr, len, prot, flags, fd, offset);
}
int kc_munmap(void *addr, size_t len) { return munmap(addr, len); }

// Blocks until the command ends; the result is a wait status, so an exit code of 1 comes back as
// 256.
int kc_system(const char *command) { return system(command); }

pid_t kc_spawn(const char *const argv[], int *stdout_fd)
{
    // Close-on-exec, as kc_spawn_with expects; the child's copy on descriptor 0 loses the flag and
    // so survives the exec.
    int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0)
        return -1;
    pid_t pid = kc_spawn_with(argv, stdout_fd, null_fd, nullptr);
    // close may change errno, which on a -1 tells the caller why the start failed, such as ENOENT
    // for a program not on PATH.
    int e = errno;
    close(null_fd);
    errno = e;
    return pid;
}
