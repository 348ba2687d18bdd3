// Keys and quit events for the programs' key loops, queued as the buttons
// would deliver them. SDL's queue holds at most 127 events.
#pragma once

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

inline void push(Uint8 type, SDLKey key)
{
    SDL_Event e = key_event(type, key);
    EXPECT_EQ(SDL_PushEvent(&e), 0) << "the event queue is full";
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
}
