// Board side of the kernel controls: device paths lie under the board root
// (kc_path), device requests go to the emulated devices of the registry, and
// the changes of files are told to the page-cache model, whose power-cut
// counter counts the steps of a save.
#include "kernel_controls_board.h"
#include "devices.h"
#include "kernel_controls.h"
#include "page_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Held just around accesses to the map, not while a device's own function runs, so such a function
// may call back into these calls without a deadlock.
std::mutex open_devices_lock;
std::map<int, std::shared_ptr<BoardFile>> open_devices;  // fd -> the device's open file

// Hands out a shared pointer, so the record outlives a kc_close in another thread while a call
// still uses it. Null means a plain file.
std::shared_ptr<BoardFile> open_device(int fd)
{
    std::lock_guard<std::mutex> hold(open_devices_lock);
    auto it = open_devices.find(fd);
    return it == open_devices.end() ? nullptr : it->second;
}

bool is_absolute(const char *path) { return path && path[0] == '/'; }

// The two overloads let open_in_cache treat descriptors and streams alike; a failed fopen becomes
// -1, like a failed open.
int file_descriptor(int fd) { return fd; }
int file_descriptor(FILE *f) { return f ? fileno(f) : -1; }

// Tells the page-cache model of an open file that may change; `open_file`
// opens it.
template <class Open> auto open_in_cache(const std::string &host, bool writes, bool creates, bool truncates,
                                         bool directory, Open open_file)
{
    // Must be asked before open_file runs, since the open itself may create the file and would
    // make a new one look old.
    bool existed = page_cache_active() && access(host.c_str(), F_OK) == 0;
    // Comes before the open because truncation happens inside it, and the old bytes would already
    // be gone.
    if (writes)
        page_cache_before_change(host);
    auto file = open_file();
    int fd = file_descriptor(file);
    // A folder is registered even when opened for reading, because launcher_save syncs folders
    // through such a descriptor.
    if (fd >= 0 && (writes || directory))
        page_cache_opened(fd, host, creates && !existed, truncates && existed, directory);
    return file;
}

// The row of an open device, or null for a plain file.
const BoardDevice *device_of(const std::shared_ptr<BoardFile> &file)
{
    return file ? file->device : nullptr;
}

}  // namespace

size_t board_open_device_count()
{
    std::lock_guard<std::mutex> hold(open_devices_lock);
    return open_devices.size();
}

FILE *kc_fopen(const char *path, const char *mode)
{
    std::string host = kc_path(path);
    // For example "r+" only writes, "a" also creates, "w" creates and truncates, and "rb" does
    // none of these.
    bool writes = strpbrk(mode, "wa+") != nullptr;
    return open_in_cache(host, writes, strpbrk(mode, "wa") != nullptr, strchr(mode, 'w') != nullptr, false,
                         [&] { return fopen(host.c_str(), mode); });
}

int kc_open(const char *path, int flags, mode_t mode)
{
    std::string node = kc_path(path);
    unsigned unit = 0;
    const BoardDevice *d = is_absolute(path) ? board_find_device(board_fold_path(path).c_str(), &unit) : nullptr;
    int fd;
    if (d) {
        // The node's file is opened for a device too: its descriptor is the key in open_devices
        // and serves the calls for which the device's row has no function.
        fd = open(node.c_str(), flags, mode);
    } else {
        // O_CREAT and O_TRUNC count as a change even with O_RDONLY, since they alter the folder or
        // the file without a write.
        bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC));
        fd = open_in_cache(node, writes, flags & O_CREAT, flags & O_TRUNC, flags & O_DIRECTORY,
                           [&] { return open(node.c_str(), flags, mode); });
    }
    if (fd < 0)
        return fd;
    std::shared_ptr<BoardFile> file;
    if (d) {
        file = std::make_shared<BoardFile>();
        file->device = d;
        file->fd = fd;
        file->path = board_normal_path(board_fold_path(path));
        file->node = node;
        file->unit = unit;
        file->flags = flags;
        // A device may refuse the open, as nand_open does with EINVAL for an impossible geometry.
        // Its errno is kept across close, which could overwrite it.
        if (d->open && d->open(*file) != 0) {
            int e = errno;
            close(fd);
            errno = e;
            return -1;
        }
    }
    // Also forgets a device whose descriptor was closed without kc_close.
    std::lock_guard<std::mutex> hold(open_devices_lock);
    if (file)
        open_devices[fd] = file;
    else
        open_devices.erase(fd);
    return fd;
}

int kc_close(int fd)
{
    std::shared_ptr<BoardFile> file;
    {
        // The entry goes before the descriptor is closed: once closed, the number can be given to
        // another thread's open, whose new entry would then be erased here.
        std::lock_guard<std::mutex> hold(open_devices_lock);
        auto it = open_devices.find(fd);
        if (it != open_devices.end()) {
            file = it->second;
            open_devices.erase(it);
        }
    }
    if (file) {
        if (file->device->close)
            file->device->close(*file);
    }
    // Told while the number still belongs to this file, for the same reason.
    page_cache_closed(fd);
    return close(fd);
}

int kc_access(const char *path, int how) { return access(kc_path(path).c_str(), how); }

int kc_unlink(const char *path)
{
    std::string host = kc_path(path);
    page_cache_before_change(host);
    int r = unlink(host.c_str());
    // A failed unlink changes nothing, so the model hears of success only; launcher_save looks at
    // errno to accept a file that was already missing.
    if (r == 0)
        page_cache_unlinked(host);
    return r;
}
int kc_stat(const char *path, struct stat *st) { return stat(kc_path(path).c_str(), st); }
int kc_lstat(const char *path, struct stat *st) { return lstat(kc_path(path).c_str(), st); }
int kc_mkdir(const char *path, mode_t mode) { return mkdir(kc_path(path).c_str(), mode); }
DIR *kc_opendir(const char *path) { return opendir(kc_path(path).c_str()); }

ssize_t kc_read(int fd, void *buf, size_t len)
{
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
    // A null read function falls back to the node's file, which is how /dev/mtdN returns its data.
    return d && d->read ? d->read(*file, buf, len) : read(fd, buf, len);
}

off_t kc_lseek(int fd, off_t offset, int whence)
{
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
    return d && d->lseek ? d->lseek(*file, offset, whence) : lseek(fd, offset, whence);
}

ssize_t kc_write(int fd, const void *buf, size_t len)
{
    // Counted before anything is written, and for device writes as well as plain ones.
    power_cut_step();
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
    if (d && d->write)
        return d->write(*file, buf, len);
    ssize_t n = write(fd, buf, len);
    // A short write counts too, as some bytes have changed.
    if (n > 0)
        page_cache_written(fd);
    return n;
}

int kc_fsync(int fd)
{
    power_cut_step();
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
    if (d && d->fsync)
        return d->fsync(*file);
    int r = fsync(fd);
    if (r == 0)
        page_cache_synced(fd);
    return r;
}

int kc_ftruncate(int fd, off_t len)
{
    power_cut_step();
    int r = ftruncate(fd, len);
    // A new length is reported like written data, as it also waits for a sync.
    if (r == 0)
        page_cache_written(fd);
    return r;
}

int kc_rename(const char *from, const char *to)
{
    power_cut_step();
    std::string a = kc_path(from), b = kc_path(to);
    // Both names are announced: the first loses its file, and the second may lose the old file
    // that the rename replaces.
    page_cache_before_change(a);
    page_cache_before_change(b);
    int r = rename(a.c_str(), b.c_str());
    if (r == 0)
        page_cache_renamed(a, b);
    return r;
}

size_t kc_fwrite(const void *buf, size_t size, size_t count, FILE *f)
{
    power_cut_step();
    size_t n = fwrite(buf, size, count, f);
    // The bytes reach the file at a flush; until a sync they are in the cache
    // either way.
    if (n > 0)
        page_cache_written(fileno(f));
    return n;
}

int kc_fflush(FILE *f)
{
    // Counts as a step, but the model hears nothing new, since kc_fwrite has already reported the
    // bytes.
    power_cut_step();
    return fflush(f);
}

int kc_ioctl(int fd, unsigned long request, void *arg)
{
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
    // Plain files, and devices without an ioctl function, answer ENOTTY, the usual error for a
    // request that a descriptor does not support.
    if (!d || !d->ioctl) {
        errno = ENOTTY;
        return -1;
    }
    return d->ioctl(*file, request, arg);
}

void *kc_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t offset)
{
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
    // An anonymous mapping with fd -1 finds no device and goes to the system's mmap.
    return d && d->mmap ? d->mmap(*file, addr, len, prot, flags, offset) : mmap(addr, len, prot, flags, fd, offset);
}

// No device is consulted here, so whatever a device's mmap returns has to be something munmap can
// release.
int kc_munmap(void *addr, size_t len) { return munmap(addr, len); }

