// The one place where the device and the host differ.
//
// Every absolute path the suite opens, every device request (ioctl, mmap of a
// device) and every shell command goes through these functions. The device
// side (kernel_controls_device.cpp) passes them straight to the kernel. The
// board side (board/kernel_controls_board.cpp) resolves paths under the
// virtual board's root and hands device requests to the emulated devices.
//
// The write/fsync/rename/truncate wrappers exist so that the board side can
// count the steps of a save and cut the power between any two of them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

// Device request values, as the device's kernel defines them.
constexpr unsigned long SOUND_MIXER_WRITE_VOLUME = 0xc0044d00UL;

// The path to open for `device_path`: unchanged on the device; on the board,
// absolute paths lie under the board root. Relative paths are never changed.
std::string kc_path(const char *device_path);

FILE *kc_fopen(const char *path, const char *mode);
int kc_open(const char *path, int flags, mode_t mode = 0);
int kc_close(int fd);
int kc_access(const char *path, int how);
int kc_unlink(const char *path);

// Counted steps of a save.
ssize_t kc_write(int fd, const void *buf, size_t len);
int kc_fsync(int fd);
int kc_ftruncate(int fd, off_t len);
int kc_rename(const char *from, const char *to);
size_t kc_fwrite(const void *buf, size_t size, size_t count, FILE *f);
int kc_fflush(FILE *f);

// Device requests.
int kc_ioctl(int fd, unsigned long request, void *arg);
void *kc_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t offset);
int kc_munmap(void *addr, size_t len);

// A shell command of the suite; the result is that of system(3).
int kc_system(const char *command);

// Starts the program `argv[0]`, found on PATH, with the arguments `argv`
// (null-terminated; no shell sees them). Its standard input is /dev/null and
// its standard output a new pipe, whose read end is stored in *stdout_fd;
// standard error is left alone. The child's pid, or -1 (nothing started).
// On the board the child also finds the board's configuration of the
// programs it runs.
pid_t kc_spawn(const char *const argv[], int *stdout_fd);
