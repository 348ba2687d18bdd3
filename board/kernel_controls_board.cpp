// Board side of the kernel controls: absolute paths lie under the board root,
// device requests go to the emulated devices, and the steps of a save can be
// cut short to emulate a power cut.
#include "board.h"
#include "kernel_controls.h"
#include "kernel_controls_spawn.h"
#include "page_cache.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef VX31_DEFAULT_BOARD
#error "the build names its default board"
#endif

namespace {

// The environment variables of the board, named here only.
constexpr const char *ROOT_VARIABLE = "VX31_BOARD";
// A power cut after this many counted steps of a save (write, sync, truncate,
// rename): the process is killed before it takes the next one.
constexpr const char *CUT_VARIABLE = "VX31_CUT_AFTER";

std::mutex open_devices_lock;
std::map<int, std::shared_ptr<BoardFile>> open_devices;  // fd -> the device's open file

std::shared_ptr<BoardFile> open_device(int fd)
{
    std::lock_guard<std::mutex> hold(open_devices_lock);
    auto it = open_devices.find(fd);
    return it == open_devices.end() ? nullptr : it->second;
}

void count_step()
{
    static std::atomic<long> steps{0};
    static const char *cut = getenv(CUT_VARIABLE);
    if (!cut)
        return;
    if (steps++ >= atol(cut))
        kill(getpid(), SIGKILL);
}

bool is_absolute(const char *path) { return path && path[0] == '/'; }

std::string shell_quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

}  // namespace

namespace {

// Before main, so before any SDL_Init: with a display the programs use X11
// alone, never SDL's fall-back to a text-mode driver that draws into the
// terminal; the dummy driver only without a display, or when asked for.
bool board_chose_x11 = false;
struct VideoDriver {
    VideoDriver()
    {
        if (getenv("SDL_VIDEODRIVER"))
            return;
        const char *display = getenv("DISPLAY");
        board_chose_x11 = display && *display;
        setenv("SDL_VIDEODRIVER", board_chose_x11 ? "x11" : "dummy", 1);
    }
} video_driver;

constexpr uint32_t SDL_VIDEO_FLAG = 0x20;  // SDL_INIT_VIDEO

}  // namespace

// SDL's own SDL_Init, but when the display that the board chose cannot be
// reached the program ends there with SDL's error and status 1, as every
// program would have to: some would carry on without a screen.
extern "C" int SDL_Init(uint32_t flags)
{
    using Init = int (*)(uint32_t);
    using Error = char *(*)();
    static const Init sdl_init = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_Init"));
    if (!sdl_init) {
        fprintf(stderr, "board: SDL_Init: %s\n", dlerror());
        return -1;
    }
    int r = sdl_init(flags);
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (r < 0 && (flags & SDL_VIDEO_FLAG) && board_chose_x11 && driver && strcmp(driver, "x11") == 0) {
        Error error = reinterpret_cast<Error>(dlsym(RTLD_NEXT, "SDL_GetError"));
        fprintf(stderr, "SDL: %s: the X display %s cannot be reached\n", error ? error() : "no video device",
                getenv("DISPLAY"));
        exit(1);
    }
    return r;
}

std::string board_root()
{
    const char *root = getenv(ROOT_VARIABLE);
    std::string r = root && *root ? root : VX31_DEFAULT_BOARD;
    if (r[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            r = std::string(cwd) + "/" + r;
    }
    r = board_normal_path(r);
    if (r == "/") {
        // Every device path would be the host's own.
        fprintf(stderr, "board: %s=%s is the host's own root; a board must be a folder of its own\n",
                ROOT_VARIABLE, root ? root : "");
        exit(2);
    }
    return r;
}

std::string board_state_path(const std::string &name) { return board_root() + "/board/" + name; }

std::string board_state_get(const std::string &file, const std::string &key, const std::string &fallback)
{
    std::ifstream in(board_state_path(file));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return fallback;
}

long board_state_number(const std::string &file, const std::string &key, long fallback)
{
    std::string v = board_state_get(file, key);
    char *end = nullptr;
    errno = 0;
    long n = strtol(v.c_str(), &end, 0);
    return v.empty() || *end || errno ? fallback : n;
}

void board_state_set(const std::string &file, const std::string &key, const std::string &value)
{
    std::vector<std::string> lines;
    bool replaced = false;
    {
        std::ifstream in(board_state_path(file));
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, key.size() + 1, key + "=") == 0) {
                line = key + "=" + value;
                replaced = true;
            }
            lines.push_back(line);
        }
    }
    if (!replaced)
        lines.push_back(key + "=" + value);
    mkdir((board_root() + "/board").c_str(), 0755);
    std::ofstream out(board_state_path(file), std::ios::trunc);
    for (const std::string &l : lines)
        out << l << '\n';
}

void board_log(const std::string &file, const std::string &line)
{
    mkdir((board_root() + "/board").c_str(), 0755);
    std::ofstream out(board_state_path(file), std::ios::app);
    out << line << '\n';
}

size_t board_open_device_count()
{
    std::lock_guard<std::mutex> hold(open_devices_lock);
    return open_devices.size();
}

std::string kc_path(const char *device_path)
{
    if (!is_absolute(device_path))
        return device_path ? device_path : "";
    std::string root = board_root();
    std::string p = device_path;
    // A path handed back by the board itself (say, a file that the launcher
    // passes on) already lies under the root.
    if (p.compare(0, root.size() + 1, root + "/") == 0)
        return p;
    return root + p;
}

namespace {

int file_descriptor(int fd) { return fd; }
int file_descriptor(FILE *f) { return f ? fileno(f) : -1; }

// Tells the page-cache model of an open file that may change; `open_file`
// opens it.
template <class Open> auto open_in_cache(const std::string &host, bool writes, bool creates, bool truncates,
                                         bool directory, Open open_file)
{
    bool existed = page_cache_active() && access(host.c_str(), F_OK) == 0;
    if (writes)
        page_cache_before_change(host);
    auto file = open_file();
    int fd = file_descriptor(file);
    if (fd >= 0 && (writes || directory))
        page_cache_opened(fd, host, creates && !existed, truncates && existed, directory);
    return file;
}

}  // namespace

FILE *kc_fopen(const char *path, const char *mode)
{
    std::string host = kc_path(path);
    bool writes = strpbrk(mode, "wa+") != nullptr;
    return open_in_cache(host, writes, strpbrk(mode, "wa") != nullptr, strchr(mode, 'w') != nullptr, false,
                         [&] { return fopen(host.c_str(), mode); });
}

int kc_open(const char *path, int flags, mode_t mode)
{
    std::string node = kc_path(path);
    unsigned unit = 0;
    const BoardDevice *d = is_absolute(path) ? board_find_device(path, &unit) : nullptr;
    int fd;
    if (d) {
        fd = open(node.c_str(), flags, mode);
    } else {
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
        file->path = board_normal_path(path);
        file->node = node;
        file->unit = unit;
        file->flags = flags;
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
    page_cache_closed(fd);
    return close(fd);
}

int kc_access(const char *path, int how) { return access(kc_path(path).c_str(), how); }

int kc_unlink(const char *path)
{
    std::string host = kc_path(path);
    page_cache_before_change(host);
    int r = unlink(host.c_str());
    if (r == 0)
        page_cache_unlinked(host);
    return r;
}
int kc_stat(const char *path, struct stat *st) { return stat(kc_path(path).c_str(), st); }
int kc_mkdir(const char *path, mode_t mode) { return mkdir(kc_path(path).c_str(), mode); }
DIR *kc_opendir(const char *path) { return opendir(kc_path(path).c_str()); }

namespace {
// The row of an open device, or null for a plain file.
const BoardDevice *device_of(const std::shared_ptr<BoardFile> &file)
{
    return file ? file->device : nullptr;
}
}  // namespace

ssize_t kc_read(int fd, void *buf, size_t len)
{
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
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
    count_step();
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
    if (d && d->write)
        return d->write(*file, buf, len);
    ssize_t n = write(fd, buf, len);
    if (n > 0)
        page_cache_written(fd);
    return n;
}

int kc_fsync(int fd)
{
    count_step();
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
    count_step();
    int r = ftruncate(fd, len);
    if (r == 0)
        page_cache_written(fd);
    return r;
}

int kc_rename(const char *from, const char *to)
{
    count_step();
    std::string a = kc_path(from), b = kc_path(to);
    page_cache_before_change(a);
    page_cache_before_change(b);
    int r = rename(a.c_str(), b.c_str());
    if (r == 0)
        page_cache_renamed(a, b);
    return r;
}

size_t kc_fwrite(const void *buf, size_t size, size_t count, FILE *f)
{
    count_step();
    size_t n = fwrite(buf, size, count, f);
    // The bytes reach the file at a flush; until a sync they are in the cache
    // either way.
    if (n > 0)
        page_cache_written(fileno(f));
    return n;
}

int kc_fflush(FILE *f)
{
    count_step();
    return fflush(f);
}

int kc_ioctl(int fd, unsigned long request, void *arg)
{
    std::shared_ptr<BoardFile> file = open_device(fd);
    const BoardDevice *d = device_of(file);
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
    return d && d->mmap ? d->mmap(*file, addr, len, prot, flags, offset) : mmap(addr, len, prot, flags, fd, offset);
}

int kc_munmap(void *addr, size_t len) { return munmap(addr, len); }

namespace {

// A shell command with every absolute path of it taken under the board root:
// a word starting with "/", also inside quotes ('/x', "/x"), and after the
// operators that start a word (; | & < > ( ) =). Command substitution and
// escapes could build a path that this cannot see: such a command is refused
// (false).
bool map_command(const char *command, const std::string &root, std::string &out)
{
    enum { PLAIN, SINGLE, DOUBLE } quote = PLAIN;
    bool word_start = true;
    for (const char *c = command; *c; ++c) {
        if (*c == '`' || (*c == '$' && c[1] == '(') || (*c == '\\' && quote != SINGLE))
            return false;
        if (quote == PLAIN && (*c == '\'' || *c == '"')) {
            quote = *c == '\'' ? SINGLE : DOUBLE;
            out += *c;
            continue;  // still at the start of the word
        }
        if ((quote == SINGLE && *c == '\'') || (quote == DOUBLE && *c == '"')) {
            quote = PLAIN;
            out += *c;
            word_start = false;
            continue;
        }
        if (word_start && *c == '/') {
            if (quote == SINGLE) {
                for (char r : root)
                    out += r == '\'' ? std::string("'\\''") : std::string(1, r);
            } else if (quote == DOUBLE) {
                for (char r : root) {
                    if (strchr("$`\"\\", r))
                        out += '\\';
                    out += r;
                }
            } else {
                out += shell_quote(root);
            }
        }
        out += *c;
        word_start = quote == PLAIN && strchr(" \t\n;|&<>()=", *c) != nullptr;
    }
    return quote == PLAIN;
}

}  // namespace

// Runs the command with its absolute paths on the board, so that
// "/usr/bin/x.sh" runs the board's script and "echo 1 > /sys/..." writes the
// board's file. The command is logged to <root>/board/commands.log, also when
// it is refused.
int kc_system(const char *command)
{
    if (!command)
        return system(nullptr);
    board_log("commands.log", command);
    std::string out;
    if (!map_command(command, board_root(), out)) {
        fprintf(stderr, "board: the command \"%s\" may name a path that the board cannot map; not run\n", command);
        errno = EINVAL;
        return -1;
    }
    return system(out.c_str());
}

namespace {

// An argument as the log shows it: quoted only when a shell would split it.
std::string logged_word(const char *word)
{
    std::string w = word;
    bool plain = !w.empty();
    for (char c : w)
        plain = plain && (isalnum(static_cast<unsigned char>(c)) || strchr("/._-=+,:@%", c));
    return plain ? w : shell_quote(w);
}

}  // namespace

// The board's engine configuration, <root>/board/mplayer, is handed to the
// child as MPLAYER_HOME when it exists. Standard input is a pipe at its end,
// which reads like /dev/null without touching the host's /dev. The command
// line is logged to <root>/board/commands.log.
pid_t kc_spawn(const char *const argv[], int *stdout_fd)
{
    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    std::string line;
    for (const char *const *a = argv; *a; ++a)
        line += (a == argv ? "" : " ") + logged_word(*a);
    board_log("commands.log", line);

    std::vector<std::string> env_text;
    std::string home = board_state_path("mplayer");
    struct stat st;
    bool has_home = stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (has_home) {
        for (char **e = environ; *e; ++e)
            if (strncmp(*e, "MPLAYER_HOME=", 13) != 0)
                env_text.push_back(*e);
        env_text.push_back("MPLAYER_HOME=" + home);
    }
    std::vector<char *> env;
    for (std::string &e : env_text)
        env.push_back(&e[0]);
    env.push_back(nullptr);

    int empty[2];
    if (pipe2(empty, O_CLOEXEC) != 0)
        return -1;
    close(empty[1]);
    pid_t pid = kc_spawn_with(argv, stdout_fd, empty[0], has_home ? env.data() : nullptr);
    int e = errno;
    close(empty[0]);
    errno = e;
    return pid;
}
