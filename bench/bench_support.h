// What the benchmarks have in common. The functions defined here in the
// header need nothing else; the others (bench_support.cpp) serve the
// benchmarks that lay out a board from the build.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

// SDL's dummy video and audio drivers, for this process and the programs
// it starts.
inline void use_dummy_sdl_drivers()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The screen that `open_screen` opens on the dummy drivers; without one the
// process ends with SDL's error.
inline SDL_Surface *dummy_screen(SDL_Surface *(*open_screen)())
{
    use_dummy_sdl_drivers();
    SDL_Surface *screen = open_screen();
    if (!screen) {
        std::fprintf(stderr, "no screen: %s\n", SDL_GetError());
        std::exit(1);
    }
    return screen;
}

// Reports `what` after the benchmark's name and ends the benchmark.
[[noreturn]] void die(const std::string &what);

// Lays out a board at `board` from the whole build with board/make-board, its
// output in "<bench_dir>/make-board.log"; `build` names another build whose
// programs the board holds.
void make_board(const std::string &board, const std::string &bench_dir);
void make_board(const std::string &board, const std::string &bench_dir, const std::string &build);

// The LCD flush switch of the board: a program writes 1 once its first frame
// is on the screen.
constexpr const char *LCD_FLUSH = "/proc/jz/lcd_flush";
void write_flush_switch(int value);
bool flush_switch_on();

// The bare SDL peer of a program waiting for keys: SDL started with
// `init_flags`, a black 480x272 screen shown, the flush switch on, then
// SDL_WaitEvent up to a quit event. The exit status.
int bare_sdl_wait(Uint32 init_flags);

// Sends the standard output and error of this process to the end of `path`.
void log_output_to(const char *path);

// The CPU seconds, user and system, of a process's resource use.
double cpu_seconds(const struct rusage &use);

// Points VX31_BOARD at `board`, lays it out with `lay_out` and runs the
// benchmarks named on the command line: main's return value.
int run_on_board(int argc, char **argv, const std::string &board, void (*lay_out)());
