// The music player's costs on a board laid out from the build (it needs the
// whole suite built and run by hand, after `cmake --build`):
//  - exec of the installed tunova to its first frame (the LCD flush switch
//    turned on right after the first flip), against a bare SDL program that
//    sets the same video mode and flips once, and with the track in a folder
//    of 10,000 tracks;
//  - one draw_ap_cartoon redraw with lyrics, against the copy of the composed
//    background (24-bit, converted as it is copied; and in the screen's
//    format) and the flip that every redraw does;
//  - the CPU and the wake-ups (context switches, voluntary and not, of all
//    its threads) of the player over 30 seconds while it waits for keys,
//    with no engine and with the engine playing into the null output, on
//    the dummy video driver (which, like the device's framebuffer console,
//    exposes no input descriptor) and on X11 under Xvfb (which does),
//    against a bare SDL program waiting in SDL_WaitEvent;
//  - the time from a key to the frame that shows it, beside one redraw.
// Goals on the host: first frame within 150 ms, a redraw within 2 ms, idle
// below 0.3% of a core and at most 25 wake-ups a second, a key shown within
// 20 ms.
#include "bench_support.h"
#include "engine_bridge.h"
#include "event_poll.h"
#include "kernel_controls.h"
#include "lyrics.h"
#include "player.h"
#include "player_screen.h"
#include "player_state.h"
#include "sound_screen.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string BOARD = BENCH_TUNOVA_DIR "/board";
const std::string TUNOVA_DIR = BOARD + "/usr/local/apps/tunova";
// A PATH without mplayer: the player runs without an engine.
const std::string NO_ENGINE_PATH = BENCH_TUNOVA_DIR "/no-engine";
const char *const TRACK = "/mnt/sd/music/Morning Walk.ogg";
// The same track and its lyrics among 10,000 other tracks.
const char *const LARGE_FOLDER = "/mnt/sd/many/";
const char *const LARGE_FOLDER_TRACK = "/mnt/sd/many/Morning Walk.ogg";
constexpr int LARGE_FOLDER_TRACKS = 10000;
const char *const PEER_FLAG = "--bare-sdl-first-frame";
// This benchmark's own binary, which also plays the bare SDL peer.
char self_path[4096];

void lay_out_board()
{
    make_board(BOARD, BENCH_TUNOVA_DIR);
    // No sound: the engine plays into the null output at the music's pace.
    FILE *f = fopen((BOARD + "/board/mplayer/config").c_str(), "w");
    if (!f)
        die("no engine configuration on the board");
    fputs("ao=null\n", f);
    fclose(f);
    mkdir(NO_ENGINE_PATH.c_str(), 0755);

    const std::string many = BOARD + LARGE_FOLDER;
    mkdir(many.c_str(), 0755);
    for (int i = 0; i < LARGE_FOLDER_TRACKS; ++i) {
        char name[32];
        snprintf(name, sizeof name, "track %05d.mp3", i);
        int fd = open((many + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            die("cannot make the large folder");
        close(fd);
    }
    for (const char *name : {"Morning Walk.ogg", "Morning Walk.lrc"}) {
        std::string command = "cp '" + BOARD + "/mnt/sd/music/" + name + "' '" + many + "'";
        if (std::system(command.c_str()) != 0)
            die("cannot copy the sample track into the large folder");
    }
}

enum class Run { PLAYER, PLAYER_AND_ENGINE, BARE_SDL };
enum class Video { DUMMY, X11 };

// The display of the bench's own X server, started on first use.
std::string xvfb_display()
{
    static std::string display;
    if (!display.empty())
        return display;
    int fds[2];
    if (pipe(fds) != 0)
        die("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "480x272x16", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    ssize_t got = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (pid < 0 || got <= 0)
        die("Xvfb did not start");
    display = ":" + std::string(number, strcspn(number, "\n"));
    static pid_t server = pid;
    atexit([] { kill(server, SIGTERM); });
    return display;
}

struct Usage {
    double cpu_seconds;
    long switches;  // context switches of the process and its reaped children
};

// One run of a program on the board, started as board/run does: from the
// player's folder, dummy video and audio, output into a log of the bench.
struct Child {
    pid_t pid = -1;
    Clock::time_point started;

    void start(Run run, Video video = Video::DUMMY, const char *track = TRACK)
    {
        std::string display = video == Video::X11 ? xvfb_display() : "";
        started = Clock::now();
        pid = fork();
        if (pid < 0)
            die("fork failed");
        if (pid > 0)
            return;
        if (chdir(TUNOVA_DIR.c_str()) != 0)
            _exit(127);
        log_output_to(BENCH_TUNOVA_DIR "/tunova.log");
        setenv("SDL_VIDEODRIVER", video == Video::X11 ? "x11" : "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (video == Video::X11)
            setenv("DISPLAY", display.c_str(), 1);
        if (run != Run::PLAYER_AND_ENGINE)
            setenv("PATH", NO_ENGINE_PATH.c_str(), 1);
        if (run == Run::BARE_SDL)
            execl(self_path, self_path, PEER_FLAG, static_cast<char *>(nullptr));
        else
            execl("./tunova", "tunova", track, static_cast<char *>(nullptr));
        _exit(127);
    }

    // Waits until the flush switch reads 1: the time since the start.
    double wait_first_frame() const
    {
        int in = inotify_init1(IN_CLOEXEC);
        if (in < 0 || inotify_add_watch(in, kc_path(LCD_FLUSH).c_str(), IN_CLOSE_WRITE) < 0)
            die("inotify on the flush switch failed");
        Clock::time_point seen{};
        // The switch may already have been written before the watch existed.
        while (!flush_switch_on()) {
            struct pollfd p = {in, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                die("no first frame within 5 s; see " BENCH_TUNOVA_DIR "/tunova.log");
            char events[4096];
            if (read(in, events, sizeof events) < 0 && errno != EINTR)
                die("inotify read failed");
        }
        seen = Clock::now();
        close(in);
        return std::chrono::duration<double>(seen - started).count();
    }

    // Asks the program to leave (SDL turns SIGTERM into a quit event) and
    // returns what it and the children it reaped used.
    Usage stop()
    {
        kill(pid, SIGTERM);
        int status = 0;
        struct rusage use = {};
        while (wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {
        }
        pid = -1;
        return {cpu_seconds(use), use.ru_nvcsw + use.ru_nivcsw};
    }
};

void first_frame(benchmark::State &state, Run run, const char *track = TRACK)
{
    for (auto _ : state) {
        write_flush_switch(0);
        Child child;
        child.start(run, Video::DUMMY, track);
        state.SetIterationTime(child.wait_first_frame());
        child.stop();
    }
}

void BM_TunovaExecToFirstFrame(benchmark::State &state) { first_frame(state, Run::PLAYER); }
void BM_BareSdlExecToFirstFrame(benchmark::State &state) { first_frame(state, Run::BARE_SDL); }
void BM_TunovaExecToFirstFrameAmong10000Tracks(benchmark::State &state)
{
    first_frame(state, Run::PLAYER, LARGE_FOLDER_TRACK);
}
BENCHMARK(BM_TunovaExecToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TunovaExecToFirstFrameAmong10000Tracks)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdlExecToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The share of a core used, and the wake-ups, while waiting for keys: a
// 30-second run less a run that leaves right after its first frame (start-up
// and shut-down, whose cost varies by some milliseconds from run to run).
constexpr int IDLE_SECONDS = 30;

void BM_TunovaIdle(benchmark::State &state)
{
    Run run = Run(state.range(0));
    Video video = Video(state.range(1));
    for (auto _ : state) {
        Child brief;
        brief.start(run, video);
        brief.wait_first_frame();
        Usage base = brief.stop();

        Child idle;
        idle.start(run, video);
        idle.wait_first_frame();
        Clock::time_point from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(IDLE_SECONDS));
        double wall = std::chrono::duration<double>(Clock::now() - from).count();
        Usage used = idle.stop();
        state.counters["cpu_percent"] = 100.0 * (used.cpu_seconds - base.cpu_seconds) / wall;
        state.counters["wakeups_per_s"] = double(used.switches - base.switches) / wall;
    }
    const char *const runs[] = {"player alone (no engine)", "player and engine playing", "bare SDL_WaitEvent"};
    state.SetLabel(std::string(runs[int(run)]) + (video == Video::X11 ? ", x11" : ", dummy video"));
}
BENCHMARK(BM_TunovaIdle)
    ->Args({int(Run::PLAYER), int(Video::DUMMY)})
    ->Args({int(Run::PLAYER), int(Video::X11)})
    ->Args({int(Run::PLAYER_AND_ENGINE), int(Video::X11)})
    ->Args({int(Run::BARE_SDL), int(Video::DUMMY)})
    ->Args({int(Run::BARE_SDL), int(Video::X11)})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// In-process: the player started as its main does, without an engine, on
// the sample track with lyrics, shown at 10 s of its 40.
void start_player_in_process()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("PATH", NO_ENGINE_PATH.c_str(), 1);
    use_dummy_sdl_drivers();
    if (chdir(TUNOVA_DIR.c_str()) != 0)
        die("no player folder on the board");
    // The player's messages go to a log, not between the figures.
    fflush(stdout);
    int saved = dup(1);
    int log = open(BENCH_TUNOVA_DIR "/in-process.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 1);
    char name[] = "tunova";
    std::string track = TRACK;
    char *argv[] = {name, &track[0], nullptr};
    int ready = ap_start(2, argv);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(log);
    if (ready != 0 || !screen || !screen_cache)
        die("the player did not start; see " BENCH_TUNOVA_DIR "/in-process.log");
    if (lrc_flag != 0)
        die("the sample track's lyrics were not loaded");
    time_length = 40;
    set_show_time_pos(10);
    last_show_time_pos = 10;
}

void BM_DrawApCartoon(benchmark::State &state)
{
    start_player_in_process();
    for (auto _ : state)
        draw_ap_cartoon(screen);
}
BENCHMARK(BM_DrawApCartoon)->Unit(benchmark::kMicrosecond);

// The volume digits as the screen shows them.
std::vector<Uint16> volume_digits()
{
    std::vector<Uint16> px;
    for (int y = 25; y < 48; ++y) {
        const Uint16 *row =
            reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch);
        px.insert(px.end(), row + 455, row + 480);
    }
    return px;
}

// From a key to the frame that shows it: volume keys, up and down in turn,
// pushed at random places of the 500 ms redraw while the key loop runs. The
// wake stands in for the display connection becoming readable (the dummy
// driver has none); the frame is seen when the volume digits change.
void BM_KeyToFrame(benchmark::State &state)
{
    start_player_in_process();
    constexpr int PRESSES = 40;
    std::vector<double> ms;
    for (auto _ : state) {
        std::thread presser([&ms] {
            unsigned seed = 7;
            for (int i = 0; i < PRESSES; ++i) {
                seed = seed * 1103515245u + 12345u;
                std::this_thread::sleep_for(std::chrono::milliseconds(60 + (seed >> 16) % 200));
                std::vector<Uint16> before = volume_digits();
                SDL_Event key = {};
                key.type = SDL_KEYDOWN;
                key.key.keysym.sym = i % 2 ? SDLK_DOWN : SDLK_UP;
                Clock::time_point pressed = Clock::now();
                SDL_PushEvent(&key);
                key.type = SDL_KEYUP;
                SDL_PushEvent(&key);
                event_poll_wake();
                while (volume_digits() == before && Clock::now() - pressed < std::chrono::seconds(1))
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
            }
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            event_poll_wake();
        });
        fflush(stdout);
        int saved = dup(1);
        int log = open(BENCH_TUNOVA_DIR "/in-process.log", O_WRONLY | O_APPEND);
        dup2(log, 1);
        ap_main_loop();
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(log);
        presser.join();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["key_to_frame_ms_median"] = ms[ms.size() / 2];
    state.counters["key_to_frame_ms_p90"] = ms[ms.size() * 9 / 10];
    state.counters["key_to_frame_ms_max"] = ms.back();
    state.SetLabel("40 volume keys");
}
BENCHMARK(BM_KeyToFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The peer: the music settings program, its own process on the same board,
// 40 keys moving the highlight bar of its sub-menu.
void BM_TunovaSetKeyToFrame(benchmark::State &state)
{
    const std::string result = BENCH_TUNOVA_DIR "/tunova_set_keys.txt";
    for (auto _ : state) {
        std::string command = std::string("'") + BENCH_TUNOVA_SET_KEYS + "' '" + result + "'";
        if (std::system(command.c_str()) != 0)
            die("the music settings peer failed");
    }
    double median = 0, p90 = 0, max = 0;
    FILE *in = fopen(result.c_str(), "r");
    if (!in || fscanf(in, "%lf %lf %lf", &median, &p90, &max) != 3)
        die("no figures from the music settings peer");
    fclose(in);
    state.counters["key_to_frame_ms_median"] = median;
    state.counters["key_to_frame_ms_p90"] = p90;
    state.counters["key_to_frame_ms_max"] = max;
    state.SetLabel("tunova_set, 40 menu keys");
}
BENCHMARK(BM_TunovaSetKeyToFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BackgroundCopyAndFlip(benchmark::State &state)
{
    start_player_in_process();
    for (auto _ : state) {
        SDL_BlitSurface(screen_cache, nullptr, screen, nullptr);
        SDL_Flip(screen);
    }
}
BENCHMARK(BM_BackgroundCopyAndFlip)->Unit(benchmark::kMicrosecond);

// The floor of a redraw: the composed page already in the screen's format,
// copied, and the flip.
void BM_ScreenFormatPageCopyAndFlip(benchmark::State &state)
{
    start_player_in_process();
    draw_ap_cartoon(screen);
    if (!screen_cache_shown)
        die("no screen-format copy of the page");
    for (auto _ : state) {
        SDL_BlitSurface(screen_cache_shown, nullptr, screen, nullptr);
        SDL_Flip(screen);
    }
}
BENCHMARK(BM_ScreenFormatPageCopyAndFlip)->Unit(benchmark::kMicrosecond);

// The peer: what SDL alone takes to the same first frame, and what an SDL
// program waiting for keys the SDL way costs.
int bare_sdl_first_frame() { return bare_sdl_wait(SDL_INIT_TIMER | SDL_INIT_VIDEO); }

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], PEER_FLAG) == 0)
        return bare_sdl_first_frame();
    if (!realpath(argv[0], self_path))
        die("cannot resolve the benchmark's own path");
    return run_on_board(argc, argv, BOARD, lay_out_board);
}
