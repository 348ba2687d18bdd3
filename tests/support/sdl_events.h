// Keys and quit events for the programs' key loops, queued as the buttons
// would deliver them. SDL's queue holds at most 127 events. Each push wakes
// a key loop waiting for keys (event_poll.h), as a key would: on the dummy
// driver the loop sleeps until its deadline otherwise.
#pragma once

#include "event_poll.h"

#include <SDL.h>
#include <gtest/gtest.h>

inline SDL_Event key_event(Uint8 type, SDLKey sym)
{
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

// SDL takes no event while its video is down: the release of a key that
// ended the program, pushed from another thread, may come after the
// program's SDL_Quit, and is then let go.
inline void push(Uint8 type, SDLKey key)
{
    SDL_Event e = key_event(type, key);
    if (SDL_PushEvent(&e) != 0 && !(type == SDL_KEYUP && !SDL_WasInit(SDL_INIT_VIDEO)))
        ADD_FAILURE() << "the event queue is full";
    event_poll_wake();
}

inline void press(SDLKey key)
{
    push(SDL_KEYDOWN, key);
    push(SDL_KEYUP, key);
}

// A key held through `downs` key-downs (the first and its repeats), then released.
inline void hold(SDLKey key, int downs)
{
    for (int i = 0; i < downs; i++)
        push(SDL_KEYDOWN, key);
    push(SDL_KEYUP, key);
}

inline void push_quit()
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    EXPECT_EQ(SDL_PushEvent(&e), 0) << "the event queue is full";
    event_poll_wake();
}
