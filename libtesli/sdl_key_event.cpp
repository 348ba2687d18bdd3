// The one-call key dispatcher.
#include "tesli/sdl_key_event.h"

#include <SDL.h>

namespace {

SDL_Event event;

}  // namespace

TESLI_EXPORT int sdl_key_event(event_func up_event, event_func down_event, event_func left_event,
                               event_func right_event, event_func ok_event, event_func esc_event)
{
    // Events other than a key press are dropped here until a key press, a quit or an empty queue
    // ends the loop.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            return 0;
        if (event.type != SDL_KEYDOWN)
            continue;
        // Stays null for a key without a case, or when the host passed no callback for it.
        event_func handler = nullptr;
        switch (event.key.keysym.sym) {
        case SDLK_UP:
            handler = up_event;
            break;
        case SDLK_DOWN:
            handler = down_event;
            break;
        case SDLK_LEFT:
            handler = left_event;
            break;
        case SDLK_RIGHT:
            handler = right_event;
            break;
        case SDLK_SPACE:
            handler = ok_event;
            break;
        case SDLK_m:
            handler = esc_event;
            break;
        default:
            break;
        }
        if (handler)
            handler(nullptr);
        // One key press ends the call, so later events stay queued for the next one.
        return 1;
    }
    return 1;
}
