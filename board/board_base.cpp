// The board's ground floor (board_base.h), and kc_path, which takes a device
// path under the board root.
#include "board_base.h"
#include "kernel_controls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef VX31_DEFAULT_BOARD
#error "the build names its default board"
#endif

// The board's set-up of the display (display.cpp) runs before main and
// stands in for SDL_Init, which nothing of the board calls: named here, it
// comes with the board into every program that uses the board.
extern const bool board_display_set_up;
__attribute__((used)) static const bool *const display_set_up = &board_display_set_up;

namespace {
// The environment variable of the board's root, named here only.
constexpr const char *ROOT_VARIABLE = "VX31_BOARD";
}  // namespace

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
    const std::string path = board_state_path(file);
    std::string before;
    {
        std::ifstream in(path, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string after;
    bool replaced = false;
    std::istringstream lines(before);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + "=") == 0) {
            line = key + "=" + value;
            replaced = true;
        }
        after += line + '\n';
    }
    if (!replaced)
        after += key + "=" + value + '\n';
    // The programs set the same state again and again (a volume, the tuner's
    // power): the file stays as it is then. Otherwise it is written over its
    // start and cut only when it was longer, since a truncation before every
    // write costs more than the write.
    if (after == before)
        return;
    mkdir((board_root() + "/board").c_str(), 0755);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < after.size()) {
        ssize_t n = pwrite(fd, after.data() + done, after.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    if (done == after.size() && after.size() < before.size() && ftruncate(fd, off_t(after.size())) != 0)
        perror("board state");
    close(fd);
}

void board_log(const std::string &file, const std::string &line)
{
    mkdir((board_root() + "/board").c_str(), 0755);
    std::ofstream out(board_state_path(file), std::ios::app);
    out << line << '\n';
}

std::string board_normal_path(const std::string &device_path)
{
    std::string out;
    size_t i = 0;
    while (i < device_path.size()) {
        size_t end = device_path.find('/', i);
        if (end == std::string::npos)
            end = device_path.size();
        std::string part = device_path.substr(i, end - i);
        if (!part.empty() && part != ".")
            out += "/" + part;
        i = end + 1;
    }
    if (out.empty())
        return device_path.empty() || device_path[0] != '/' ? device_path : "/";
    return device_path[0] == '/' ? out : out.substr(1);
}

std::string board_fold_path(const std::string &path)
{
    std::vector<std::string> parts;
    std::string last;
    for (size_t i = 0; i <= path.size();) {
        size_t end = path.find('/', i);
        if (end == std::string::npos)
            end = path.size();
        last = path.substr(i, end - i);
        if (last == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!last.empty() && last != ".") {
            parts.push_back(last);
        }
        i = end + 1;
    }
    std::string out;
    for (const std::string &part : parts)
        out += "/" + part;
    if (out.empty())
        return "/";
    if (last.empty() || last == "." || last == "..")
        out += "/";
    return out;
}

std::string kc_path(const char *device_path)
{
    if (!device_path || device_path[0] != '/')
        return device_path ? device_path : "";
    std::string root = board_root();
    std::string p = device_path;
    // A path handed back by the board itself (say, a file that the launcher
    // passes on) already lies under the root.
    if (p.compare(0, root.size() + 1, root + "/") == 0)
        p.erase(0, root.size());
    return root + board_fold_path(p);
}
