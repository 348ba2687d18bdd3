#include "event_poll.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The X11 driver hands out its display connection; without the X headers
// (a device build) no driver does.
#if __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#define EVENT_POLL_HAS_X11 1
#endif

namespace {

// A byte in this pipe ends the wait; kept for the process's life.
// Made before main, so that a signal handler never makes it.
struct WakePipe {
    int fd[2] = {-1, -1};
    WakePipe()
    {
        if (pipe2(fd, O_CLOEXEC | O_NONBLOCK) != 0)
            fd[0] = fd[1] = -1;
    }
} wake_pipe;

void drain(int fd)
{
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

// The descriptor on which input for SDL arrives, or -1 when the driver does
// not say. Asked afresh each time: SDL may have been shut down and started
// again.
int display_fd()
{
#ifdef EVENT_POLL_HAS_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

bool any_key_held()
{
    int count = 0;
    const Uint8 *keys = SDL_GetKeyState(&count);
    for (int k = 0; keys && k < count; ++k)
        if (keys[k])
            return true;
    return false;
}

}  // namespace

int poll_event_until(SDL_Event *event, Uint32 deadline)
{
    const int wake_fd = wake_pipe.fd[0];
    for (;;) {
        // Pumping also empties the X library's own queue, so that nothing
        // waits there unseen while we sleep on the connection.
        if (SDL_PollEvent(event))
            return 1;
        Sint32 left = Sint32(deadline - SDL_GetTicks());
        if (left <= 0)
            return 0;
        const int input_fd = display_fd();
        Sint32 wait = left;
        if (input_fd < 0 && wait > Sint32(EVENT_POLL_SLICE_MS))
            wait = EVENT_POLL_SLICE_MS;
        if (wait > Sint32(EVENT_POLL_HELD_KEY_MS) && any_key_held())
            wait = EVENT_POLL_HELD_KEY_MS;
        pollfd fds[2] = {{wake_fd, POLLIN, 0}, {input_fd, POLLIN, 0}};
        int r = poll(fds, input_fd < 0 ? 1 : 2, wait);
        if (r < 0 && errno != EINTR)
            SDL_Delay(Uint32(wait));  // no descriptors to wait on: nap instead
        if (r > 0 && (fds[0].revents & POLLIN)) {
            drain(wake_fd);
            return SDL_PollEvent(event);
        }
    }
}

void event_poll_wake()
{
    const int fd = wake_pipe.fd[1];
    if (fd >= 0) {
        char one = 1;
        (void)!write(fd, &one, 1);  // a full pipe is awake already
    }
}

int poll_event_or_nap(SDL_Event *event)
{
    return poll_event_until(event, SDL_GetTicks() + EVENT_POLL_NAP_MS);
}
