// The page transitions, played by one frame loop whose pacing is a
// parameter: sdl_cartoon.cpp holds the loop, the effects and the paced
// forms, sdl_cartoon_no_wait.cpp the unpaced ones.
#pragma once

#include <SDL.h>

namespace tesli {

enum class Pacing {
    paced,   // every frame lasts 1000 / F ms
    unpaced  // frames follow each other as fast as they are drawn
};

void push_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int fps, Pacing pacing);
void pop_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect image_rect, int fps, Pacing pacing);
void drawer_in(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int fps, int direction, Pacing pacing);
void drawer_out(SDL_Surface *screen, SDL_Surface *image, SDL_Rect region, int fps, int direction, Pacing pacing);
void close_door(SDL_Surface *screen, SDL_Surface *image, int start, SDL_Rect region, int fps, int direction,
                Pacing pacing);
void open_door(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int fps,
               int direction, Pacing pacing);
void change_page(SDL_Surface *screen, SDL_Surface *image, SDL_Rect start_rect, SDL_Rect region, int fps,
                 int direction, Pacing pacing);

}  // namespace tesli
