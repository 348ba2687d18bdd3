/*
 * Lays out boards through a shell command, reads and writes the flush switch, and plays the bare
 * SDL peer. Set-up failures go through die, so callers get no error back. The peer needs a
 * laid-out board too, since write_flush_switch ends the process when the switch cannot be opened.
 */
#include "bench_support.h"

#include "kernel_controls.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

void die(const std::string &what)
{
    fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    // exit, not _exit, so that atexit handlers still run, such as the one stopping Xvfb.
    exit(1);
}

void make_board(const std::string &board, const std::string &bench_dir)
{
    make_board(board, bench_dir, BENCH_BUILD_DIR);
}

void make_board(const std::string &board, const std::string &bench_dir, const std::string &build)
{
    std::string log = bench_dir + "/make-board.log";
    std::string cmd =
        "'" BENCH_SOURCE_DIR "/board/make-board' '" + board + "' --build '" + build + "' > '" + log + "' 2>&1";
    if (system(cmd.c_str()) != 0)
        die("make-board failed, see " + log);
}

void write_flush_switch(int value)
{
    FILE *f = kc_fopen(LCD_FLUSH, "w");
    if (!f)
        die("cannot write the flush switch");
    fprintf(f, "%d", value);
    fclose(f);
}

bool flush_switch_on()
{
    FILE *f = kc_fopen(LCD_FLUSH, "r");
    if (!f)
        return false;
    // Only the first character counts; an empty file gives EOF and reads as off.
    int c = fgetc(f);
    fclose(f);
    return c == '1';
}

int bare_sdl_wait(Uint32 init_flags)
{
    if (SDL_Init(init_flags) != 0)
        return 1;
    SDL_Surface *s = SDL_SetVideoMode(480, 272, 16, 0);
    if (!s)
        return 1;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_Flip(s);
    // Comes after the flip, so whoever waits on the switch never sees it before the frame.
    write_flush_switch(1);
    SDL_Event e;
    while (SDL_WaitEvent(&e) == 1 && e.type != SDL_QUIT) {
    }
    SDL_Quit();
    return 0;
}

void log_output_to(const char *path)
{
    int log = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
        close(log);
    }
}

double cpu_seconds(const struct rusage &use)
{
    // 1 s + 250000 us user and 500000 us system give 1.75.
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

int run_on_board(int argc, char **argv, const std::string &board, void (*lay_out)())
{
    setenv("VX31_BOARD", board.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    lay_out();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
