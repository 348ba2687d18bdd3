// The page transitions, played by one frame loop whose pacing is a
// parameter: sdl_cartoon.cpp holds the loop, the effects and the paced
// forms, sdl_cartoon_no_wait.cpp the unpaced ones (each defines its seven
// exports with TESLI_CARTOON_EXPORTS).
#pragma once

#include <SDL.h>

namespace tesli {

// Declares one function for each page transition and stamps out its C exports. An export made by
// TESLI_CARTOON_EXPORTS passes its arguments on in their order and adds the pacing as the last
// one, so the paced and unpaced forms of a transition run the same function and differ in that
// value alone. SUFFIX keeps the names of the two sets apart. The scoped enum does not convert from
// int, so a frame rate or direction cannot slip into the pacing's place.
enum class Pacing {
    paced,   // every frame lasts 1000 / F ms
    unpaced  // frames follow each other as fast as they are drawn
};

// Both surfaces come as pointers and the rectangle by value: changes to image_rect inside stay in
// the function's own copy, which matters because SDL's blit calls write the clipped rectangle back
// into the one they are given.
void push_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int fps, Pacing pacing);
// The parameter types match push_page exactly, so calling one in place of the other compiles
// without a word; the macro's pairing of export and function has to be checked by eye.
void pop_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int fps, Pacing pacing);
// fps comes before direction here as in the exports. Both are plain int, so exchanged arguments
// are not caught by the compiler.
void drawer_in(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int fps, int direction, Pacing pacing);
// Takes the same parameters as drawer_in, so one set of arguments fits both calls.
void drawer_out(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int fps, int direction, Pacing pacing);
// Unlike open_door, the start is a single int and stands before the region; a call copied from one
// to the other needs more than its name changed.
void close_door(SDL_Surface *screen, SDL_Surface *image, int start, SDL_Rect region, int fps, int direction,
                Pacing pacing);
// start_rect comes before region, and both are SDL_Rect, so an exchange of the two compiles. The
// macro keeps this order when it passes them on.
void open_door(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int fps,
               int direction, Pacing pacing);
// Has open_door's parameter list. A new parameter here must also go into the macro's export and
// into the declaration in tesli/sdl_cartoon.h, since callers of the exports see only that one.
void change_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int fps,
                 int direction, Pacing pacing);

}  // namespace tesli

// The seven exports of one pacing: sdl_cartoon_push_page##SUFFIX and the
// others, as tesli/sdl_cartoon.h declares them.
#define TESLI_CARTOON_EXPORTS(SUFFIX, PACING)                                                                     \
    TESLI_EXPORT void sdl_cartoon_push_page##SUFFIX(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, \
                                                    int frames_per_second)                                        \
    {                                                                                                             \
        tesli::push_page(screen, image, image_rect, frames_per_second, PACING);                                   \
    }                                                                                                             \
    TESLI_EXPORT void sdl_cartoon_pop_page##SUFFIX(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect,  \
                                                   int frames_per_second)                                         \
    {                                                                                                             \
        tesli::pop_page(screen, image, image_rect, frames_per_second, PACING);                                    \
    }                                                                                                             \
    TESLI_EXPORT void sdl_cartoon_drawer_in##SUFFIX(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region,     \
                                                    int frames_per_second, int direction)                         \
    {                                                                                                             \
        tesli::drawer_in(screen, image, region, frames_per_second, direction, PACING);                            \
    }                                                                                                             \
    TESLI_EXPORT void sdl_cartoon_drawer_out##SUFFIX(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region,    \
                                                     int frames_per_second, int direction)                        \
    {                                                                                                             \
        tesli::drawer_out(screen, image, region, frames_per_second, direction, PACING);                           \
    }                                                                                                             \
    TESLI_EXPORT void sdl_cartoon_close_door##SUFFIX(SDL_Surface *screen, SDL_Surface *image, int start,          \
                                                     SDL_Rect region, int frames_per_second, int direction)       \
    {                                                                                                             \
        tesli::close_door(screen, image, start, region, frames_per_second, direction, PACING);                    \
    }                                                                                                             \
    TESLI_EXPORT void sdl_cartoon_open_door##SUFFIX(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, \
                                                    SDL_Rect region, int frames_per_second, int direction)        \
    {                                                                                                             \
        tesli::open_door(screen, image, start_rect, region, frames_per_second, direction, PACING);                \
    }                                                                                                             \
    TESLI_EXPORT void sdl_cartoon_change_page##SUFFIX(SDL_Surface *screen, SDL_Surface *image,                    \
                                                      SDL_Rect start_rect, SDL_Rect region, int frames_per_second,\
                                                      int direction)                                              \
    {                                                                                                             \
        tesli::change_page(screen, image, start_rect, region, frames_per_second, direction, PACING);              \
    }
