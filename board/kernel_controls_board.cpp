// Board side of the kernel controls: absolute paths lie under the board root,
// device requests go to the emulated devices, and the steps of a save can be
// cut short to emulate a power cut.
#include "board.h"
#include "kernel_controls.h"
#include "kernel_controls_spawn.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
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
std::map<int, std::string> open_devices;  // fd -> device path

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

std::string board_root()
{
    const char *root = getenv(ROOT_VARIABLE);
    std::string r = root && *root ? root : VX31_DEFAULT_BOARD;
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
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

FILE *kc_fopen(const char *path, const char *mode) { return fopen(kc_path(path).c_str(), mode); }

int kc_open(const char *path, int flags, mode_t mode)
{
    int fd = open(kc_path(path).c_str(), flags, mode);
    if (fd >= 0) {
        // Also forgets a device whose descriptor was closed without kc_close.
        std::lock_guard<std::mutex> hold(open_devices_lock);
        if (path && board_find_device(path))
            open_devices[fd] = path;
        else
            open_devices.erase(fd);
    }
    return fd;
}

int kc_close(int fd)
{
    {
        std::lock_guard<std::mutex> hold(open_devices_lock);
        open_devices.erase(fd);
    }
    return close(fd);
}

int kc_access(const char *path, int how) { return access(kc_path(path).c_str(), how); }
int kc_unlink(const char *path) { return unlink(kc_path(path).c_str()); }

ssize_t kc_write(int fd, const void *buf, size_t len)
{
    count_step();
    return write(fd, buf, len);
}

int kc_fsync(int fd)
{
    count_step();
    return fsync(fd);
}

int kc_ftruncate(int fd, off_t len)
{
    count_step();
    return ftruncate(fd, len);
}

int kc_rename(const char *from, const char *to)
{
    count_step();
    return rename(kc_path(from).c_str(), kc_path(to).c_str());
}

size_t kc_fwrite(const void *buf, size_t size, size_t count, FILE *f)
{
    count_step();
    return fwrite(buf, size, count, f);
}

int kc_fflush(FILE *f)
{
    count_step();
    return fflush(f);
}

int kc_ioctl(int fd, unsigned long request, void *arg)
{
    std::string device;
    {
        std::lock_guard<std::mutex> hold(open_devices_lock);
        auto it = open_devices.find(fd);
        if (it != open_devices.end())
            device = it->second;
    }
    const BoardDevice *d = device.empty() ? nullptr : board_find_device(device);
    if (!d || !d->ioctl) {
        errno = ENOTTY;
        return -1;
    }
    return d->ioctl(request, arg);
}

// Device memory on the board is the node's file itself.
void *kc_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t offset)
{
    return mmap(addr, len, prot, flags, fd, offset);
}

int kc_munmap(void *addr, size_t len) { return munmap(addr, len); }

// Every absolute word of the command is taken under the board root, so that
// "/usr/bin/x.sh" runs the board's script and "echo 1 > /sys/..." writes the
// board's file. The command is logged to <root>/board/commands.log.
int kc_system(const char *command)
{
    if (!command)
        return system(nullptr);
    board_log("commands.log", command);
    std::string out;
    std::string root = shell_quote(board_root());
    bool word_start = true;
    for (const char *c = command; *c; ++c) {
        if (word_start && *c == '/')
            out += root;
        out += *c;
        word_start = *c == ' ' || *c == '\t' || *c == '>' || *c == '<' || *c == '=';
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
