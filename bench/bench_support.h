// What the benchmarks that lay out a board from the build have in common.
#pragma once

#include <SDL.h>

#include <string>
#include <sys/resource.h>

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
