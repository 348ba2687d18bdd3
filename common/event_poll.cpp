#include "event_poll.h"

int poll_event_or_nap(SDL_Event *event)
{
    if (SDL_PollEvent(event))
        return 1;
    SDL_Delay(EVENT_POLL_NAP_MS);
    return SDL_PollEvent(event);
}
