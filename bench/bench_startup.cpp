// Start-up and idle of every program of the suite against a bare SDL program
// (one flip, then SDL_WaitEvent, no timer started), on SDL's dummy video
// driver, the device's framebuffer case (or with --x11 on SDL's X11 driver,
// on an Xvfb display of its own):
//  - exec of the installed program to its first frame on the screen (its
//    first SDL_Flip or SDL_UpdateRect, seen by a preloaded shim, since not
//    every program writes the LCD flush switch), the median of several
//    starts;
//  - then, after two seconds of settling, a window of idle time: wake-ups per
//    second (context switches of all its threads), the share of a core
//    used, and the peak resident memory.
//
//   bench_startup [--build BUILD_DIR] [--before BUILD_DIR] [--seconds N] [--starts N] [--x11] [PROGRAM...]
//
// BUILD_DIR is the build whose programs the board holds (this build by
// default). With --before, a second board holds that build's programs, and
// the starts of the two and of the bare program take turns, round after
// round, so that a machine loaded by others weighs on all of them alike.
#include "bench_support.h"

#include "kernel_controls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char *const PEER_FLAG = "--bare-sdl";
const std::string BENCH_DIR = BENCH_STARTUP_DIR;

// The video driver the programs run on, and the display for x11.
std::string video_driver = "dummy";
std::string x11_display;
pid_t xvfb_pid = -1;

struct Program {
    const char *name;
    const char *arg;  // its argument, or null
};
const Program PROGRAMS[] = {
    {"tunova", "/mnt/sd/music/Morning Walk.ogg"},
    {"tunova_set", nullptr},
    {"fm_radio", nullptr},
    {"fm_settings", nullptr},
    {"vidset", nullptr},
    {"recorder", nullptr},
    {"updater", nullptr},
    {"calc", nullptr},
    {"watcher", nullptr},
    {"watcher_countdown", nullptr},
};

struct Figures {
    double first_frame_ms = 0;
    double wakeups_per_s = 0;
    double cpu_percent = 0;
    long peak_kib = 0;
    bool thread_ended = false;  // during the window: the wake-ups are too few
};

// The installed program's path on the board: its own folder holds it.
std::string installed(const std::string &board, const char *name)
{
    std::string cmd = "find '" + board + "/usr' -type f -name '" + name + "' -perm -u+x | head -n 1";
    FILE *p = popen(cmd.c_str(), "r");
    char line[4096] = {};
    if (!p || !fgets(line, sizeof line, p))
        die(std::string(name) + " is not installed on the board");
    pclose(p);
    line[strcspn(line, "\n")] = '\0';
    return line;
}

// The read end of the pipe on which the shim tells the first frame.
int first_frame_pipe[2] = {-1, -1};

pid_t start(const std::string &path, const char *arg, const std::string &self, const std::string &board)
{
    if (first_frame_pipe[0] >= 0) {
        close(first_frame_pipe[0]);
        close(first_frame_pipe[1]);
    }
    if (pipe(first_frame_pipe) != 0)
        die("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid > 0)
        return pid;
    log_output_to((BENCH_DIR + "/programs.log").c_str());
    setenv("SDL_VIDEODRIVER", video_driver.c_str(), 1);
    if (!x11_display.empty())
        setenv("DISPLAY", x11_display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VX31_BOARD", board.c_str(), 1);
    setenv("LD_PRELOAD", BENCH_FIRST_FLIP_SHIM, 1);
    setenv("BENCH_FIRST_FLIP_FD", std::to_string(first_frame_pipe[1]).c_str(), 1);
    close(first_frame_pipe[0]);
    if (path == self) {
        execl(self.c_str(), self.c_str(), PEER_FLAG, static_cast<char *>(nullptr));
    } else {
        std::string dir = path.substr(0, path.rfind('/'));
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        execl(path.c_str(), path.c_str(), arg, static_cast<char *>(nullptr));
    }
    _exit(127);
}

// Seconds from `started` until the shim tells the first frame.
double wait_first_frame(Clock::time_point started)
{
    struct pollfd p = {first_frame_pipe[0], POLLIN, 0};
    char byte;
    if (poll(&p, 1, 10000) <= 0 || read(first_frame_pipe[0], &byte, 1) != 1)
        die("no first frame within 10 s; see " + BENCH_DIR + "/programs.log");
    return std::chrono::duration<double>(Clock::now() - started).count();
}

// The host's view of the benchmark's own child (never a program's view).
long status_field(pid_t pid, const char *task, const char *field)
{
    std::string path = "/proc/" + std::to_string(pid) + (task ? std::string("/task/") + task : "") + "/status";
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long value = 0;
    size_t len = strlen(field);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, field, len) == 0 && line[len] == ':')
            value = atol(line + len + 1);
    fclose(f);
    return value;
}

// The context switches of the live threads, whose ids go to `threads`: a
// thread that ends takes its count with it.
long context_switches(pid_t pid, std::vector<std::string> *threads)
{
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(dir.c_str());
    long sum = 0;
    threads->clear();
    if (!d)
        return 0;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        threads->push_back(e->d_name);
        sum += status_field(pid, e->d_name, "voluntary_ctxt_switches") +
               status_field(pid, e->d_name, "nonvoluntary_ctxt_switches");
    }
    closedir(d);
    return sum;
}

double cpu_seconds_of(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = fopen(path.c_str(), "r");
    char buf[1024] = {};
    if (!f || !fgets(buf, sizeof buf, f)) {
        if (f)
            fclose(f);
        return 0;
    }
    fclose(f);
    // Fields after the name in parentheses: utime and stime are the 12th
    // and 13th.
    const char *p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) == 2)
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    return 0;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void stop_xvfb()
{
    if (xvfb_pid <= 0)
        return;
    kill(xvfb_pid, SIGTERM);
    waitpid(xvfb_pid, nullptr, 0);
    xvfb_pid = -1;
}

// An Xvfb display of the benchmark's own, as the end-to-end tests start it;
// it tells its number on a pipe.
void start_xvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        die("pipe failed");
    xvfb_pid = fork();
    if (xvfb_pid < 0)
        die("fork failed");
    if (xvfb_pid == 0) {
        log_output_to((BENCH_DIR + "/xvfb.log").c_str());
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "480x272x16", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    struct pollfd p = {fds[0], POLLIN, 0};
    char number[32] = {};
    if (poll(&p, 1, 10000) <= 0 || read(fds[0], number, sizeof number - 1) <= 0)
        die("Xvfb did not start; see " + BENCH_DIR + "/xvfb.log");
    close(fds[0]);
    atexit(stop_xvfb);  // also when the benchmark dies
    number[strcspn(number, "\n")] = '\0';
    x11_display = std::string(":") + number;
}

// One start to the first frame, in ms; the program is stopped again.
double first_frame_ms(const std::string &path, const char *arg, const std::string &self, const std::string &board)
{
    Clock::time_point t0 = Clock::now();
    pid_t pid = start(path, arg, self, board);
    double ms = wait_first_frame(t0) * 1000;
    stop(pid);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The idle figures of one more start.
Figures idle(const std::string &path, const char *arg, const std::string &self, const std::string &board,
             int seconds)
{
    Figures f;
    Clock::time_point t0 = Clock::now();
    pid_t pid = start(path, arg, self, board);
    wait_first_frame(t0);
    sleep(2);  // past the key sounds' release of the audio device, 1 s after start
    std::vector<std::string> before, after;
    long switches = context_switches(pid, &before);
    double cpu = cpu_seconds_of(pid);
    sleep(unsigned(seconds));
    f.wakeups_per_s = double(context_switches(pid, &after) - switches) / seconds;
    for (const std::string &t : before)
        if (std::find(after.begin(), after.end(), t) == after.end())
            f.thread_ended = true;
    f.cpu_percent = (cpu_seconds_of(pid) - cpu) / seconds * 100;
    f.peak_kib = status_field(pid, nullptr, "VmHWM");
    stop(pid);
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], PEER_FLAG) == 0)
        return bare_sdl_wait(SDL_INIT_VIDEO);
    std::string build = BENCH_BUILD_DIR, before_build;
    int seconds = 10, starts = 7;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--build" && i + 1 < argc)
            build = argv[++i];
        else if (a == "--before" && i + 1 < argc)
            before_build = argv[++i];
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::max(1, atoi(argv[++i]));
        else if (a == "--starts" && i + 1 < argc)
            starts = std::max(1, atoi(argv[++i]));
        else if (a == "--x11")
            video_driver = "x11";
        else
            only.push_back(a);
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) < 0)
        die("cannot find this benchmark's binary");

    std::string board = BENCH_DIR + "/board", before_board = BENCH_DIR + "/board-before";
    setenv("VX31_BOARD", board.c_str(), 1);
    make_board(board, BENCH_DIR, build);
    const bool compare = !before_build.empty();
    if (compare)
        make_board(before_board, BENCH_DIR, before_build);

    if (video_driver == "x11")
        start_xvfb();
    std::vector<const Program *> chosen;
    for (const Program &p : PROGRAMS)
        if (only.empty() || std::find(only.begin(), only.end(), p.name) != only.end())
            chosen.push_back(&p);
    // The first frames, round after round: the bare program, then each
    // program (its earlier build first when comparing).
    std::vector<std::string> paths, before_paths;
    for (const Program *p : chosen) {
        paths.push_back(installed(board, p->name));
        before_paths.push_back(compare ? installed(before_board, p->name) : "");
    }
    std::vector<double> bare_times;
    std::vector<std::vector<double>> times(chosen.size()), before_times(chosen.size());
    for (int round = 0; round < starts; ++round) {
        bare_times.push_back(first_frame_ms(self, nullptr, self, board));
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (compare)
                before_times[i].push_back(first_frame_ms(before_paths[i], chosen[i]->arg, self, before_board));
            times[i].push_back(first_frame_ms(paths[i], chosen[i]->arg, self, board));
        }
    }
    const double bare_ms = median(bare_times);
    Figures bare = idle(self, nullptr, self, board, seconds);
    printf("programs of %s%s%s; %s video; first frame: median of %d starts, taking turns; idle: %d s\n",
           build.c_str(), compare ? " against " : "", before_build.c_str(), video_driver.c_str(), starts, seconds);
    printf("| program |%s first frame ms | ratio | wake-ups/s | bare's | CPU %% | peak KiB | bare's |\n",
           compare ? " before ms | before ratio |" : "");
    printf("|---|%s---|---|---|---|---|---|---|\n", compare ? "---|---|" : "");
    printf("| bare SDL_WaitEvent |%s %.1f | 1.00 | %.1f | | %.2f | %ld | |\n", compare ? " | |" : "", bare_ms,
           bare.wakeups_per_s, bare.cpu_percent, bare.peak_kib);
    fflush(stdout);
    for (size_t i = 0; i < chosen.size(); ++i) {
        const Program &p = *chosen[i];
        Figures f = idle(paths[i], p.arg, self, board, seconds);
        const double ms = median(times[i]);
        char earlier[64] = "";
        if (compare) {
            const double b = median(before_times[i]);
            snprintf(earlier, sizeof earlier, " %.1f | %.2f |", b, b / bare_ms);
        }
        printf("| %s |%s %.1f | %.2f | %.1f%s | %.1f | %.2f | %ld | %ld |\n", p.name, earlier, ms, ms / bare_ms,
               f.wakeups_per_s, f.thread_ended ? " (a thread ended)" : "", bare.wakeups_per_s, f.cpu_percent,
               f.peak_kib, bare.peak_kib);
        fflush(stdout);
    }
    stop_xvfb();
    return 0;
}
