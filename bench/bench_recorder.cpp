// The voice recorder on a board laid out from the build (it needs the whole
// suite built and runs by hand, after `cmake --build`):
//  - a 60-second recording with the capture device at its real rate: the
//    seconds recorded against the wall clock, the 4096-byte blocks of the
//    file that are not the microphone's next (a lost or repeated block), and
//    the CPU the recorder uses meanwhile;
//  - beside it, the music player's CPU while it waits for keys (no engine),
//    the figure a recording is compared with.
// Each runs in a child process; its CPU is the child's, less a run that
// leaves at once (start-up and shut-down). Goal: no block lost or repeated,
// and a recording under 1% of a core on the host (it wakes for each block of
// 4096 bytes, 43 times a second, and redraws once a second).
#include "bench_support.h"
#include "board.h"
#include "event_poll.h"
#include "player.h"
#include "recorder.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const std::string BOARD = BENCH_RECORDER_DIR "/board";
const std::string NO_ENGINE_PATH = BENCH_RECORDER_DIR "/no-engine";
const char *const TRACK = "/mnt/sd/music/Morning Walk.ogg";
constexpr int SECONDS = 60;
constexpr size_t BLOCK = 4096;
constexpr uint32_t SOURCE_FRAMES = 1000003;  // looped; no whole number of blocks

std::string source()
{
    std::string s(size_t(SOURCE_FRAMES) * 4, '\0');
    for (uint32_t i = 0; i < SOURCE_FRAMES; ++i)
        memcpy(&s[size_t(i) * 4], &i, 4);
    return s;
}

void lay_out_board()
{
    make_board(BOARD, BENCH_RECORDER_DIR);
    std::ofstream(BOARD + "/board/counting.raw", std::ios::binary) << source();
    std::ofstream(BOARD + "/board/dsp") << "source=/board/counting.raw\nspeed=1\n";
    mkdir(NO_ENGINE_PATH.c_str(), 0755);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void press(SDLKey key)
{
    for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_KEYUP)}) {
        SDL_Event e = {};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
}

// Runs `fn` in a child process on the board from `folder`, headless, its
// output in a log: the child's CPU seconds and its wall time.
template <class Fn> std::pair<double, double> in_child(const std::string &folder, Fn fn)
{
    Clock::time_point from = Clock::now();
    pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        if (chdir((BOARD + folder).c_str()) != 0)
            _exit(127);
        FILE *log = freopen(BENCH_RECORDER_DIR "/child.log", "a", stdout);
        if (log)
            dup2(fileno(stdout), 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int status = fn();
        fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    struct rusage use = {};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("a child run failed; see " BENCH_RECORDER_DIR "/child.log");
    return {cpu_seconds(use), std::chrono::duration<double>(Clock::now() - from).count()};
}

// The recorder: one recording of `seconds` (0: stopped at once), then leave.
int record_for(int seconds)
{
    SDL_Init(SDL_INIT_VIDEO);
    press(SDLK_LCTRL);
    if (seconds == 0)
        press(SDLK_LCTRL);
    std::thread keys([seconds] {
        if (seconds == 0)
            return;
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        press(SDLK_LCTRL);
    });
    // The program waits for the leave key in its idle loop.
    std::thread leave([seconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 1000 + 500));
        press(SDLK_LALT);
    });
    int status = recorder_main();
    keys.join();
    leave.join();
    return status;
}

// The player waiting for keys for `seconds`, then asked to leave.
int player_for(int seconds)
{
    std::thread quit([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        SDL_Event e = {};
        e.type = SDL_QUIT;
        while (SDL_PushEvent(&e) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    setenv("PATH", NO_ENGINE_PATH.c_str(), 1);
    std::string track = TRACK;
    char name[] = "tunova";
    char *argv[] = {name, &track[0], nullptr};
    int status = tunova_main(2, argv);
    quit.join();
    return status;
}

void BM_RecorderCapture60sAtTheRealRate(benchmark::State &state)
{
    const std::string wav = BOARD + "/mnt/memory/record/record00000000.wav";
    for (auto _ : state) {
        std::string command = "rm -rf '" + BOARD + "/mnt/memory/record'";
        if (system(command.c_str()) != 0)
            die("cannot empty the record folder");
        double base = in_child("/usr/local/apps/recorder", [] { return record_for(0); }).first;
        if (system(command.c_str()) != 0)
            die("cannot empty the record folder");
        auto run = in_child("/usr/local/apps/recorder", [] { return record_for(SECONDS); });
        std::string file = read_file(wav);
        if (file.size() < 44)
            die("no recording");
        std::string expected = source();
        size_t data = file.size() - 44, bad = 0;
        for (size_t at = 0; at < data; at += BLOCK) {
            size_t n = std::min(BLOCK, data - at);
            for (size_t i = 0; i < n; ++i)
                if (file[44 + at + i] != expected[(at + i) % expected.size()]) {
                    ++bad;
                    break;
                }
        }
        state.counters["seconds_recorded"] = double(data) / 176400.0;
        state.counters["blocks_not_in_order"] = double(bad);
        state.counters["cpu_percent"] = 100.0 * (run.first - base) / SECONDS;
        state.counters["wall_seconds"] = run.second;
    }
    state.SetLabel("recording at 176400 bytes/s");
}
BENCHMARK(BM_RecorderCapture60sAtTheRealRate)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MusicPlayerIdleCpu20s(benchmark::State &state)
{
    for (auto _ : state) {
        double base = in_child("/usr/local/apps/tunova", [] { return player_for(0); }).first;
        double used = in_child("/usr/local/apps/tunova", [] { return player_for(20); }).first;
        state.counters["cpu_percent"] = 100.0 * (used - base) / 20.0;
    }
    state.SetLabel("the music player waiting for keys, no engine");
}
BENCHMARK(BM_MusicPlayerIdleCpu20s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char **argv)
{
    return run_on_board(argc, argv, BOARD, lay_out_board);
}
