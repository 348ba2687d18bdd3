// Special files planted at a fixed path of a test board, as an attacker
// would plant them: every reader of the suite must take each for no file, and
// its read must end.
#pragma once

#include "test_board.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

enum class Special {
    fifo,                // a FIFO without a writer: open() for reading blocks
    held_fifo,           // a FIFO that a writer keeps open, some bytes waiting: reads never end
    directory,           // a folder: opens for reading, seeks to LLONG_MAX
    link_to_held_fifo,   // a link to a held FIFO elsewhere on the board
};

constexpr Special EVERY_SPECIAL[] = {Special::fifo, Special::held_fifo, Special::directory,
                                     Special::link_to_held_fifo};

const char *special_name(Special kind);

// Plants `kind` at `device_path`, in place of whatever is there; a held FIFO
// stays open for writing, with as much of `waiting` in it as it holds, until
// the object goes. What it planted is removed then.
class SpecialFile {
public:
    SpecialFile(const TestBoard &board, const std::string &device_path, Special kind,
                const std::string &waiting = "waiting bytes\n");
    ~SpecialFile();
    SpecialFile(const SpecialFile &) = delete;
    SpecialFile &operator=(const SpecialFile &) = delete;

private:
    std::string planted_;
    std::string fifo_;
    int writer_ = -1;
};

// A read that blocks ends the test process after `seconds`, so that a
// reader caught by a planted file (or a program that waits for ever) fails
// instead of hanging. A POSIX timer with a real-time signal of its own:
// SDL_Init leaves SIGALRM ignored, and a watchdog thread would make every
// fork under qemu-user fail.
class ReadDeadline {
public:
    explicit ReadDeadline(unsigned seconds = 20);
    ~ReadDeadline();
    ReadDeadline(const ReadDeadline &) = delete;
    ReadDeadline &operator=(const ReadDeadline &) = delete;

private:
    timer_t timer_{};
    bool armed_ = false;
};
