// The board's home while it waits for keys: the wake-ups (context switches,
// voluntary and not) and the share of a core over 20 seconds once it has
// drawn its grid, all its threads counted, against a bare SDL program waiting in SDL_WaitEvent, both
// on the video of this run (X11 under DISPLAY, else the dummy driver).
// Goal: no more wake-ups than the bare program, give or take one a second.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string BOARD = BENCH_HOME_DIR "/board";
constexpr int SETTLE_SECONDS = 2, IDLE_SECONDS = 20;

void lay_out_board() { make_board(BOARD, BENCH_HOME_DIR); }

// Context switches so far of all the threads of a live child, from their
// status files.
long switches(pid_t pid)
{
    long total = 0;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string key;
        long value;
        while (status >> key)
            if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") && status >> value)
                total += value;
    }
    return total;
}

double cpu_of(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; stat >> field && i <= 15; ++i)
        if (i == 14 || i == 15)  // utime, stime
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void BM_Idle(benchmark::State &state)
{
    bool bare = state.range(0) != 0;
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid < 0)
            die("fork failed");
        if (pid == 0) {
            log_output_to(BENCH_HOME_DIR "/run.log");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!getenv("DISPLAY"))
                setenv("SDL_VIDEODRIVER", "dummy", 1);
            if (bare)
                _exit(bare_sdl_wait(SDL_INIT_VIDEO));
            execl(BENCH_HOME_BIN, "vx31_home", static_cast<char *>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(SETTLE_SECONDS));
        long from = switches(pid);
        double cpu_from = cpu_of(pid);
        std::this_thread::sleep_for(std::chrono::seconds(IDLE_SECONDS));
        long to = switches(pid);
        double cpu_to = cpu_of(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (to == 0)
            die("the program ended early; see " BENCH_HOME_DIR "/run.log");
        state.counters["wakeups_per_s"] = double(to - from) / IDLE_SECONDS;
        state.counters["cpu_percent"] = 100.0 * (cpu_to - cpu_from) / IDLE_SECONDS;
    }
    state.SetLabel(std::string(bare ? "bare SDL_WaitEvent" : "home") + (getenv("DISPLAY") ? ", x11" : ", dummy video"));
}
BENCHMARK(BM_Idle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char **argv) { return run_on_board(argc, argv, BOARD, lay_out_board); }
