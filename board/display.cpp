// The display that the board gives its programs: SDL's video driver chosen
// before main, and a program whose X display cannot be reached ended in
// SDL_Init. Linked in with the board's base (board_base.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern const bool board_display_set_up;
const bool board_display_set_up = true;

namespace {

// Before main, so before any SDL_Init: with a display the programs use X11
// alone, never SDL's fall-back to a text-mode driver that draws into the
// terminal; the dummy driver only without a display, or when asked for.
bool board_chose_x11 = false;
struct VideoDriver {
    VideoDriver()
    {
        if (getenv("SDL_VIDEODRIVER"))
            return;
        const char *display = getenv("DISPLAY");
        board_chose_x11 = display && *display;
        setenv("SDL_VIDEODRIVER", board_chose_x11 ? "x11" : "dummy", 1);
    }
} video_driver;

constexpr uint32_t SDL_VIDEO_FLAG = 0x20;  // SDL_INIT_VIDEO

}  // namespace

// SDL's own SDL_Init, but when the display that the board chose cannot be
// reached the program ends there with SDL's error and status 1, as every
// program would have to: some would carry on without a screen.
extern "C" int SDL_Init(uint32_t flags)
{
    using Init = int (*)(uint32_t);
    using Error = char *(*)();
    static const Init sdl_init = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_Init"));
    if (!sdl_init) {
        fprintf(stderr, "board: SDL_Init: %s\n", dlerror());
        return -1;
    }
    int r = sdl_init(flags);
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (r < 0 && (flags & SDL_VIDEO_FLAG) && board_chose_x11 && driver && strcmp(driver, "x11") == 0) {
        Error error = reinterpret_cast<Error>(dlsym(RTLD_NEXT, "SDL_GetError"));
        fprintf(stderr, "SDL: %s: the X display %s cannot be reached\n", error ? error() : "no video device",
                getenv("DISPLAY"));
        exit(1);
    }
    return r;
}
