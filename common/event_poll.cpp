#include "event_poll.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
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

// Where the wait learns of input for SDL.
enum class InputSource {
    DESCRIPTOR,  // the display connection: sleep on it
    NONE,        // the dummy driver: only other threads and signals bring events
    HIDDEN,      // a driver that reads a descriptor it does not give out: look in slices
};

// Asked afresh each time: SDL may have been shut down and started again.
InputSource input_source(int *fd)
{
    *fd = -1;
#ifdef EVENT_POLL_HAS_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        *fd = ConnectionNumber(info.info.x11.display);
        return InputSource::DESCRIPTOR;
    }
#endif
    // The device's framebuffer console driver reads the keys from the
    // console's tty, a descriptor that SDL 1.2 keeps to itself (SDL_GetWMInfo
    // says nothing of it), so the wait looks for them every
    // EVENT_POLL_SLICE_MS. Sleeping there until a key would need that
    // descriptor: an SDL that hands it out, or the program opening the same
    // console tty itself and polling it without reading.
    char name[32] = "";
    if (!SDL_VideoDriverName(name, sizeof name) || strcmp(name, "dummy") == 0)
        return InputSource::NONE;
    return InputSource::HIDDEN;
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

// SDL turns SIGINT and SIGTERM into SDL_QUIT in a handler of its own, which
// wakes nothing when the signal lands on another thread than the waiting
// one. While a wait runs, a handler of ours stands in front of it: it calls
// the handler found there, then wakes the wait. Outside the wait the found
// handler is back in place, so that what SDL_Quit restores stays SDL's.
const int QUIT_SIGNALS[] = {SIGINT, SIGTERM};
constexpr int QUIT_SIGNAL_COUNT = sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0];
// The handlers found, whole for putting back (the waiting thread only), and
// as what our handler calls, which may run on any thread.
struct sigaction found_action[QUIT_SIGNAL_COUNT];
using SigInfoHandler = void (*)(int, siginfo_t *, void *);
using PlainHandler = void (*)(int);
std::atomic<SigInfoHandler> found_info_handler[QUIT_SIGNAL_COUNT];
std::atomic<PlainHandler> found_plain_handler[QUIT_SIGNAL_COUNT];
static_assert(std::atomic<SigInfoHandler>::is_always_lock_free && std::atomic<PlainHandler>::is_always_lock_free,
              "read in a signal handler");

void on_quit_signal(int sig, siginfo_t *info, void *context)
{
    const int saved_errno = errno;
    for (int i = 0; i < QUIT_SIGNAL_COUNT; ++i) {
        if (QUIT_SIGNALS[i] != sig)
            continue;
        if (SigInfoHandler with_info = found_info_handler[i].load(std::memory_order_acquire))
            with_info(sig, info, context);
        else if (PlainHandler plain = found_plain_handler[i].load(std::memory_order_acquire))
            plain(sig);
    }
    event_poll_wake();
    errno = saved_errno;
}

bool is_ours(const struct sigaction &action)
{
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == on_quit_signal;
}

bool is_handler(const struct sigaction &action)
{
    return (action.sa_flags & SA_SIGINFO) || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

// Stands in front of the quit signals' handlers for one wait. A default or
// ignored signal is left alone: it ends the program or does nothing anyway.
class QuitSignalsWake {
public:
    QuitSignalsWake()
    {
        for (int i = 0; i < QUIT_SIGNAL_COUNT; ++i) {
            struct sigaction now;
            if (sigaction(QUIT_SIGNALS[i], nullptr, &now) != 0 || !is_handler(now) || is_ours(now))
                continue;
            // Before ours is in place: the handler reads it.
            found_action[i] = now;
            const bool with_info = now.sa_flags & SA_SIGINFO;
            found_info_handler[i].store(with_info ? now.sa_sigaction : nullptr, std::memory_order_release);
            found_plain_handler[i].store(with_info ? nullptr : now.sa_handler, std::memory_order_release);
            struct sigaction ours = {};
            ours.sa_sigaction = on_quit_signal;
            ours.sa_mask = now.sa_mask;
            ours.sa_flags = SA_SIGINFO | (now.sa_flags & SA_RESTART);
            installed_[i] = sigaction(QUIT_SIGNALS[i], &ours, nullptr) == 0;
        }
    }
    ~QuitSignalsWake()
    {
        for (int i = 0; i < QUIT_SIGNAL_COUNT; ++i) {
            if (!installed_[i])
                continue;
            struct sigaction was;
            if (sigaction(QUIT_SIGNALS[i], &found_action[i], &was) == 0 && !is_ours(was))
                sigaction(QUIT_SIGNALS[i], &was, nullptr);  // replaced meanwhile: keep that one
        }
    }
    QuitSignalsWake(const QuitSignalsWake &) = delete;
    QuitSignalsWake &operator=(const QuitSignalsWake &) = delete;

private:
    bool installed_[QUIT_SIGNAL_COUNT] = {};
};

// The waiting thread's own work that falls due while it waits.
void (*idle_task)() = nullptr;
Uint32 idle_task_due = 0;

void run_due_idle_task()
{
    if (!idle_task || !tick_reached(SDL_GetTicks(), idle_task_due))
        return;
    void (*task)() = idle_task;
    idle_task = nullptr;  // the task may set itself again
    task();
}

}  // namespace

int poll_event_until(SDL_Event *event, Uint32 deadline)
{
    const int wake_fd = wake_pipe.fd[0];
    QuitSignalsWake quit_signals_wake;
    for (;;) {
        // Pumping also empties the X library's own queue, so that nothing
        // waits there unseen while we sleep on the connection.
        if (SDL_PollEvent(event)) {
            // The wakes of events pushed meanwhile are spent with them: the
            // caller does its due work after every return anyway.
            drain(wake_fd);
            return 1;
        }
        run_due_idle_task();
        const Uint32 now = SDL_GetTicks();
        Sint32 left = Sint32(deadline - now);
        if (left <= 0)
            return 0;
        int input_fd = -1;
        const InputSource source = input_source(&input_fd);
        Sint32 wait = left;
        if (idle_task && Sint32(idle_task_due - now) < wait)
            wait = Sint32(idle_task_due - now);
        if (source == InputSource::HIDDEN && wait > Sint32(EVENT_POLL_SLICE_MS))
            wait = EVENT_POLL_SLICE_MS;
        if (wait > Sint32(EVENT_POLL_HELD_KEY_MS) && any_key_held())
            wait = EVENT_POLL_HELD_KEY_MS;
        if (wait < 0)
            wait = 0;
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

void event_poll_when_idle(Uint32 due, void (*task)())
{
    idle_task = task;
    idle_task_due = due;
}
