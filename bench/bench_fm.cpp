// The radio programs' costs on a board laid out from the build (run by hand
// after `cmake --build`: build/host/bench/bench_fm):
//  - the CPU that each key loop of fm_radio and fm_settings uses over 10 s
//    while it waits for keys, on the dummy video driver, against a bare SDL
//    program waiting in SDL_WaitEvent (the peer of the music player's
//    bench, whose goal for its own loop is below 0.3% of a core);
//  - the automatic search's own cost per channel: one whole walk of the band
//    less its pauses (50 ms per channel, 1000 ms after the last) and the
//    board's probes, measured apart; and the progress page that the search
//    thread draws for every channel, with the flip that shows it.
// Goals on the host: idle below 0.3% of a core, as the music player's, and
// the search's own cost under 1 ms per channel.
#include "bench_support.h"
#include "crc.h"
#include "kernel_controls.h"
#include "radio.h"
#include "radio_settings.h"
#include "sound_screen.h"
#include "station_search.h"
#include "station_store.h"
#include "tuner.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string BOARD = BENCH_FM_DIR "/board";

void bench_press(SDLKey key)
{
    for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_KEYUP)}) {
        SDL_Event e = {};
        e.type = type;
        e.key.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
}

void lay_out_board()
{
    make_board(BOARD, BENCH_FM_DIR);
    // One station, so that "Listen radio" plays at once.
    std::vector<unsigned char> list(FM_LIST_SIZE, 0);
    list[0] = 87500 & 0xFF;
    list[1] = (87500 >> 8) & 0xFF;
    list[2] = (87500 >> 16) & 0xFF;
    if (save_sealed_file(FM_LIST_FILE, list.data(), list.size()) != 0)
        die("cannot write the station list");
}

enum class Program { RADIO, SETTINGS, BARE_WAIT };

struct Loop {
    const char *label;
    Program program;
    std::vector<SDLKey> keys;  // from the program's first page to the loop
};

const Loop LOOPS[] = {
    {"fm_radio main menu", Program::RADIO, {}},
    {"fm_radio station list", Program::RADIO, {SDLK_DOWN, SDLK_LCTRL}},
    {"fm_radio station menu", Program::RADIO, {SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL}},
    {"fm_radio listening", Program::RADIO, {SDLK_LCTRL}},
    {"fm_radio search menu", Program::RADIO, {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL}},
    {"fm_radio manual storing", Program::RADIO, {SDLK_DOWN, SDLK_DOWN, SDLK_LCTRL, SDLK_LCTRL}},
    {"fm_settings main page", Program::SETTINGS, {}},
    {"fm_settings threshold page", Program::SETTINGS, {SDLK_LCTRL}},
    {"bare SDL_WaitEvent", Program::BARE_WAIT, {}},
};

// One run of a program in a child of the bench, its keys queued ahead, its
// output in a log.
struct Child {
    pid_t pid = -1;

    void start(const Loop &loop)
    {
        pid = fork();
        if (pid < 0)
            die("fork failed");
        if (pid > 0)
            return;
        log_output_to(BENCH_FM_DIR "/programs.log");
        if (loop.program == Program::BARE_WAIT)
            _exit(bare_sdl_wait(SDL_INIT_VIDEO));
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            _exit(127);
        for (SDLKey k : loop.keys)
            bench_press(k);
        _exit(loop.program == Program::RADIO ? fm_radio_main(1, nullptr) : fm_settings_main(1, nullptr));
    }

    void wait_first_frame() const
    {
        for (int i = 0; !flush_switch_on(); ++i) {
            if (i > 1000)
                die("no first frame within 5 s; see " BENCH_FM_DIR "/programs.log");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The queued keys reach the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // Quit events (SDL turns SIGTERM into one) until every loop is left; the
    // CPU seconds the run used.
    double stop()
    {
        int status = 0;
        struct rusage use = {};
        for (;;) {
            kill(pid, SIGTERM);
            pid_t done = wait4(pid, &status, WNOHANG, &use);
            if (done == pid)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pid = -1;
        return cpu_seconds(use);
    }
};

// The share of a core used while waiting for keys: a 10-second run less a
// run that leaves as soon as it is in the loop (start-up and shut-down).
void BM_FmIdleCpu10s(benchmark::State &state)
{
    const Loop &loop = LOOPS[state.range(0)];
    for (auto _ : state) {
        write_flush_switch(0);
        Child brief;
        brief.start(loop);
        brief.wait_first_frame();
        double base = brief.stop();

        write_flush_switch(0);
        Child idle;
        idle.start(loop);
        idle.wait_first_frame();
        Clock::time_point from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double wall = std::chrono::duration<double>(Clock::now() - from).count();
        double used = idle.stop();
        state.counters["cpu_percent"] = 100.0 * (used - base) / wall;
    }
    state.SetLabel(loop.label);
}
BENCHMARK(BM_FmIdleCpu10s)->DenseRange(0, int(sizeof LOOPS / sizeof LOOPS[0]) - 1)->Iterations(1)->Unit(benchmark::kSecond);

// In-process: the radio started as its main does, up to its main loop. Its
// messages (one a channel while it searches) go to a log, not between the
// figures.
ssize_t to_log(void *log, const char *text, size_t n) { return ssize_t(fwrite(text, 1, n, static_cast<FILE *>(log))); }

void start_radio_in_process()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fflush(stdout);
    FILE *log = fopen(BENCH_FM_DIR "/in-process.log", "w");
    if (!log)
        die("cannot write " BENCH_FM_DIR "/in-process.log");
    stdout = fopencookie(log, "w", cookie_io_functions_t{nullptr, to_log, nullptr, nullptr});
    if (fm_radio_start() != 0 || !screen)
        die("the radio did not start; see " BENCH_FM_DIR "/in-process.log");
}

// The board's probe of one channel, the search's own step aside.
void BM_FmProbe(benchmark::State &state)
{
    start_radio_in_process();
    int khz = 87000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(radio_auto_frequency(khz, 3));
        khz = khz >= 108000 ? 87000 : khz + 100;
    }
    state.SetLabel("the board's emulated tuner");
}
BENCHMARK(BM_FmProbe)->Unit(benchmark::kMicrosecond);

void BM_FmSearchProgressPage(benchmark::State &state)
{
    start_radio_in_process();
    cur_freq = 101700;
    for (auto _ : state) {
        fm_draw_search_progress(12);
        sdlFlipScreen();
    }
}
BENCHMARK(BM_FmSearchProgressPage)->Unit(benchmark::kMicrosecond);

// One whole search of 87 to 108 MHz (211 channels): what it takes beyond its
// pauses and its probes, per channel.
void BM_FmSearchOwnCostPerChannel(benchmark::State &state)
{
    start_radio_in_process();
    constexpr int channels = 211;
    // The probes' cost, measured apart on the same board.
    Clock::time_point p0 = Clock::now();
    for (int i = 0; i < channels; ++i)
        radio_auto_frequency(87000 + 100 * i, 3);
    double probes = std::chrono::duration<double, std::milli>(Clock::now() - p0).count();
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        fm_auto_search();
        double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        double pauses = (channels - 1) * double(SEARCH_PAUSE_MS) + SEARCH_LAST_PAUSE_MS;
        state.counters["own_ms_per_channel"] = (wall - pauses - probes) / channels;
        state.counters["probe_ms"] = probes / channels;
        state.counters["walk_s"] = wall / 1000;
    }
}
BENCHMARK(BM_FmSearchOwnCostPerChannel)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char **argv)
{
    use_dummy_sdl_drivers();
    return run_on_board(argc, argv, BOARD, lay_out_board);
}
