// The voice recorder on a board laid out from the build (it needs the whole
// suite built and runs by hand, after `cmake --build`):
//  - a 60-second recording with the capture device at its real rate: the
//    seconds recorded against the wall clock, the 4096-byte blocks of the
//    file that are not the microphone's next (a lost or repeated block), and
//    the CPU the recorder uses meanwhile;
//  - beside it, the music player's CPU while it waits for keys (no engine),
//    the figure a recording is compared with.
//  - the stop key: the time from its press to the idle page on the screen,
//    and from the moment the program took it to the idle page and to the
//    program ready for the next key (the file finished and synced), against
//    one redraw of the page, the floor of the page's figure. Unpaced (the
//    capture device answers at once) it is the recorder's own work, and a
//    press mostly comes during the checkpoint of a second of sound; at the
//    real rate a taken key also waits for the one more block that a stop
//    takes (23 ms), and a press for the block being read before (two blocks
//    are 46 ms).
// Each runs in a child process; its CPU is the child's, less a run that
// leaves at once (start-up and shut-down). Goal: no block lost or repeated,
// a recording under 1% of a core on the host (it wakes for each block of
// 4096 bytes, 43 times a second, and redraws once a second), and the idle
// page within 3 ms of the stop key beyond the blocks it waits for.
#include "bench_support.h"
#include "board.h"
#include "event_poll.h"
#include "player.h"
#include "recorder.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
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
#include <vector>

#include <dlfcn.h>

namespace {

using Clock = std::chrono::steady_clock;

long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// What the flip and poll hooks below saw. The idle page is told from the
// recording page by its state icon: a flip whose icon is that of the first
// page shown (the idle page) is an idle page.
std::atomic<int> idle_pages{0};
std::atomic<long long> idle_page_ns{0};  // the last idle page's flip returned
std::atomic<long long> ready_ns{0};      // the first poll for events after it
std::atomic<long long> taken_ns{0};      // the last select key handed to the program
std::atomic<bool> poll_pending{false};

// The pixels of the state icon, (80, 187) and 24 x 36.
unsigned long long icon_hash(SDL_Surface *s)
{
    unsigned long long h = 1469598103934665603ULL;
    if (!s || !s->pixels || s->w < 104 || s->h < 223)
        return h;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 187; y < 223; ++y) {
        const unsigned char *row = static_cast<const unsigned char *>(s->pixels) + y * s->pitch + 80 * bpp;
        for (int i = 0; i < 24 * bpp; ++i)
            h = (h ^ row[i]) * 1099511628211ULL;
    }
    return h;
}

}  // namespace

// The programs' calls of SDL_Flip and SDL_PollEvent land here (the
// program's own definition wins over the library's at link time) and go on
// to SDL's.
extern "C" int SDL_Flip(SDL_Surface *s)
{
    static auto real = reinterpret_cast<int (*)(SDL_Surface *)>(dlsym(RTLD_NEXT, "SDL_Flip"));
    static unsigned long long idle_icon = 0;
    static bool first = true;
    int r = real(s);
    unsigned long long h = icon_hash(s);
    if (first) {
        idle_icon = h;
        first = false;
    }
    if (h == idle_icon) {
        idle_page_ns = now_ns();
        ++idle_pages;
        poll_pending = true;
    }
    return r;
}

extern "C" int SDL_PollEvent(SDL_Event *e)
{
    static auto real = reinterpret_cast<int (*)(SDL_Event *)>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    if (poll_pending.exchange(false))
        ready_ns = now_ns();
    int r = real(e);
    if (r == 1 && e && e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_LCTRL)
        taken_ns = now_ns();
    return r;
}

namespace {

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
        use_dummy_sdl_drivers();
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char *const STOP_FIGURES = BENCH_RECORDER_DIR "/stop.txt";

// The recorder making `count` recordings of `seconds` of sound each, stopped
// with the select key; per recording a line "KEY_MS PAGE_MS READY_MS" in
// STOP_FIGURES: from the stop key's press to the idle page, and from the
// moment the program took the key to the idle page and to its first poll for
// the next key (the file finished).
int record_and_stop(int count, double seconds, const char *speed)
{
    board_state_set("dsp", "speed", speed);
    SDL_Init(SDL_INIT_VIDEO);
    std::thread keys([count, seconds] {
        FILE *out = fopen(STOP_FIGURES, "w");
        auto wait_for = [](auto done) {
            for (int i = 0; i < 200000 && !done(); ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        };
        wait_for([] { return ready_ns.load() != 0; });  // the first idle page, and the program waits
        for (int n = 0; n < count; ++n) {
            char name[64];
            snprintf(name, sizeof name, "/mnt/memory/record/record%08d.wav", n);
            std::string path = BOARD + name;
            press(SDLK_LCTRL);
            off_t size = 44 + off_t(seconds * 176400);
            wait_for([&] {
                struct stat st;
                return stat(path.c_str(), &st) == 0 && st.st_size >= size;
            });
            int pages = idle_pages;
            ready_ns = 0;
            long long key = now_ns();
            press(SDLK_LCTRL);
            wait_for([&] { return idle_pages > pages && ready_ns.load() != 0; });
            if (out)
                fprintf(out, "%.3f %.3f %.3f\n", (idle_page_ns - key) / 1e6, (idle_page_ns - taken_ns) / 1e6,
                        (ready_ns - taken_ns) / 1e6);
        }
        if (out)
            fclose(out);
        press(SDLK_LALT);
    });
    int status = recorder_main();
    keys.join();
    board_state_set("dsp", "speed", "1");
    return status;
}

// One redraw of the recording page, the median of 50, in ms.
int time_redraw()
{
    if (init_video() != 0 || load_images() != 0)
        return 1;
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        long long from = now_ns();
        draw_record_screen(i, 297, "/mnt/memory/record/record00000001.wav", i % 2 == 0);
        ms.push_back((now_ns() - from) / 1e6);
    }
    recorder_deinit();
    FILE *out = fopen(STOP_FIGURES, "w");
    if (out) {
        fprintf(out, "%.3f\n", median(ms));
        fclose(out);
    }
    return 0;
}

void stop_key_figures(benchmark::State &state, int count, double seconds, const char *speed)
{
    for (auto _ : state) {
        std::string command = "rm -rf '" + BOARD + "/mnt/memory/record'";
        in_child("/usr/local/apps/recorder", [] { return time_redraw(); });
        double redraw = atof(read_file(STOP_FIGURES).c_str());
        if (system(command.c_str()) != 0)
            die("cannot empty the record folder");
        in_child("/usr/local/apps/recorder", [&] { return record_and_stop(count, seconds, speed); });
        std::vector<double> key, page, ready;
        std::istringstream lines(read_file(STOP_FIGURES));
        double k, p, r;
        while (lines >> k >> p >> r) {
            key.push_back(k);
            page.push_back(p);
            ready.push_back(r);
        }
        if (int(page.size()) != count)
            die("not every recording was stopped");
        auto most = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
        state.counters["press_to_page_ms_median"] = median(key);
        state.counters["press_to_page_ms_max"] = most(key);
        state.counters["taken_to_page_ms_median"] = median(page);
        state.counters["taken_to_page_ms_max"] = most(page);
        state.counters["taken_to_ready_ms_median"] = median(ready);
        state.counters["taken_to_ready_ms_max"] = most(ready);
        state.counters["redraw_ms"] = redraw;
        state.counters["page_per_redraw"] = median(page) / redraw;
    }
}

// 5-second recordings from the unpaced capture device: the key is taken at
// once and the last block comes at once.
void BM_RecorderStopKeyToIdlePageUnpaced(benchmark::State &state)
{
    stop_key_figures(state, 10, 5, "0");
    state.SetLabel("10 recordings of 5 s, unpaced");
}
BENCHMARK(BM_RecorderStopKeyToIdlePageUnpaced)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RecorderStopKeyToIdlePageRealRate(benchmark::State &state)
{
    stop_key_figures(state, 5, 1.5, "1");
    state.SetLabel("5 recordings of 1.5 s at the real rate; two blocks are 46 ms");
}
BENCHMARK(BM_RecorderStopKeyToIdlePageRealRate)->Iterations(1)->Unit(benchmark::kSecond);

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
