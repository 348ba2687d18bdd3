// The places of the home's grid and how each one starts its program through
// the board's runner.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

enum HomeAction {
    HOME_RUN,         // run the program, wait for it, come back
    HOME_MUSIC,       // tunova with the first playable track found (its argument)
    HOME_FRAMEBUFFER, // run it, then show what it drew into the framebuffer
    HOME_BACKGROUND,  // start it without waiting (no screen); again: end it
    HOME_FILES,       // the home's pages
    HOME_SETTINGS,
    HOME_HELP,
};

struct HomePlace {
    const char *picture;  // "<picture>.png" of the home's pictures
    const char *program;  // what the runner starts, or null for a page
    HomeAction action;
    const char *names[5];  // by language number
};

extern const HomePlace HOME_PLACES[];
extern const int HOME_PLACE_COUNT;

// The runner: "$VX31_SRC/board/run", the source tree taken from VX31_SRC or,
// without it, the tree this program was built from.
std::string home_runner();

// Starts the runner with `args` (program and arguments, each one argv entry,
// no shell). The child's pid, or -1.
pid_t home_spawn(const std::vector<std::string> &args);

// The track HOME_MUSIC plays: the first playable file of the music folders,
// then of the card and the memory; "" when there is none.
std::string home_first_track();
