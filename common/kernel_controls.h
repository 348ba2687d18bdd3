// The one place where the device and the host differ.
//
// Every absolute path the suite opens, every device request (ioctl, mmap of a
// device) and every shell command goes through these functions. The device
// side (kernel_controls_device*.cpp) passes them straight to the kernel. The
// board side (board/: kc_path in board_base.cpp, commands in commands.cpp,
// the rest in kernel_controls_board.cpp) resolves paths under the virtual
// board's root and hands device requests to the emulated devices.
//
// The write/fsync/rename/truncate wrappers exist so that the board side can
// count the steps of a save and cut the power between any two of them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Device request values, as the device's kernel defines them. They are the
// same on the host, where the board answers them, so that one value stands
// for one request everywhere. The suite takes them from here, never from the
// kernel's or the C library's headers (whose values are the host's). The
// records that go with them are in kernel_records.h.
//
// On this processor an encoded request holds, from the top, 3 direction bits
// (1 none, 2 read, 4 write), 13 bits of argument size, the type letter and the
// number.

// OSS mixer (/dev/mixer) and capture device (/dev/dsp); the argument is an int.
constexpr unsigned long SOUND_MIXER_WRITE_VOLUME = 0xc0044d00UL;
constexpr unsigned long SOUND_MIXER_WRITE_MIC = 0xc0044d07UL;
constexpr unsigned long SNDCTL_DSP_SPEED = 0xc0045002UL;
constexpr unsigned long SNDCTL_DSP_SETFMT = 0xc0045005UL;
constexpr unsigned long SNDCTL_DSP_CHANNELS = 0xc0045006UL;
constexpr int AFMT_S16_LE = 16;  // the SNDCTL_DSP_SETFMT value of 16-bit little-endian samples

// Block devices: drop the buffer cache (no argument).
constexpr unsigned long BLKFLSBUF = 0x20001261UL;

// Framebuffer (/dev/fb0): plain numbers, not encoded.
constexpr unsigned long FBIOGET_VSCREENINFO = 0x4600UL;  // fb_var_screeninfo, read
constexpr unsigned long FBIOGET_FSCREENINFO = 0x4602UL;  // fb_fix_screeninfo, read
constexpr unsigned long FBIO_IPU_CLOSE = 0x46AAUL;       // argument 0: the player's last request at exit

// MTD character devices (/dev/mtd*).
constexpr unsigned long MEMGETINFO = 0x40284D01UL;      // mtd_info_user, read
constexpr unsigned long MEMERASE = 0x80104D02UL;        // erase_info_user, written
constexpr unsigned long MEMSETOOBSEL = 0x81E84D09UL;    // nand_oobinfo, written
constexpr unsigned long MEMGETOOBSEL = 0x41E84D0AUL;    // nand_oobinfo, read
constexpr unsigned long MEMGETBADBLOCK = 0x80084D0BUL;  // loff_mtd_t, written; result 1 bad, 0 good
constexpr unsigned long MEMSETBADBLOCK = 0x80084D0CUL;  // loff_mtd_t, written
constexpr unsigned long MEMWRITEPAGE = 0xC0144D14UL;    // mtd_page_buf, written and read back

// The FM tuner (/dev/fm_rda5807p): plain numbers; the argument is the
// address of an int (0 for the power requests).
constexpr unsigned long FM_CMD_PROBE = 0;
constexpr unsigned long FM_CMD_PROBE_JAPAN = 1;
constexpr unsigned long FM_CMD_SET_FREQ = 2;
constexpr unsigned long FM_CMD_SET_VOLUME = 3;
constexpr unsigned long FM_CMD_POWER_ON = 6;
constexpr unsigned long FM_CMD_POWER_OFF = 7;
constexpr unsigned long FM_CMD_SET_AUDIO = 8;
constexpr unsigned long FM_CMD_SET_SIGNAL = 9;

// The path to open for `device_path`: unchanged on the device; on the board,
// absolute paths lie under the board root. Relative paths are never changed.
std::string kc_path(const char *device_path);

FILE *kc_fopen(const char *path, const char *mode);
int kc_open(const char *path, int flags, mode_t mode = 0);
int kc_close(int fd);
int kc_access(const char *path, int how);
int kc_unlink(const char *path);
int kc_stat(const char *path, struct stat *st);
int kc_lstat(const char *path, struct stat *st);  // a link itself, not what it names
int kc_mkdir(const char *path, mode_t mode);
DIR *kc_opendir(const char *path);

// Reads and seeks of files and device nodes (a device answers them itself on
// the board: the capture device's samples, a partition's pages).
ssize_t kc_read(int fd, void *buf, size_t len);
off_t kc_lseek(int fd, off_t offset, int whence);

// Counted steps of a save; writes and syncs of a device node go to the device.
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
// standard error is left alone. The child leads its own process group (its
// pid) and is killed when the calling thread ends. The child's pid, or -1
// (nothing started). On the board the child also finds the board's
// configuration of the programs it runs.
pid_t kc_spawn(const char *const argv[], int *stdout_fd);
