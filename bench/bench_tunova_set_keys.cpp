// The music settings program in-process on the bench's board, as the peer of
// the player's key-to-frame figure: down and up keys in the play-mode
// sub-menu, pushed at random moments, each timed until the highlight bar's
// move is on the screen. Run by bench_tunova; writes "median p90 max" in ms
// to the file named by its argument.
#include "bench_support.h"
#include "event_poll.h"
#include "music_settings.h"
#include "sound_screen.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The sub-menu's five lines, where the bar moves.
std::vector<Uint16> menu_lines()
{
    std::vector<Uint16> px;
    SDL_Surface *s = screen;
    if (!s)
        return px;
    for (int y = 27; y < 27 + 27 * 5; ++y) {
        const Uint16 *row = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch);
        px.insert(px.end(), row, row + 480);
    }
    return px;
}

void push_key(SDLKey k)
{
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = k;
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    event_poll_wake();
}

// Pushes `k` and waits for the menu lines to change: the milliseconds.
double key_to_frame(SDLKey k)
{
    std::vector<Uint16> before = menu_lines();
    Clock::time_point pressed = Clock::now();
    push_key(k);
    while (menu_lines() == before && Clock::now() - pressed < std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    return std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    use_dummy_sdl_drivers();
    std::vector<double> ms;
    std::thread presser([&ms] {
        while (!screen)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        key_to_frame(SDLK_LCTRL);  // into the sub-menu
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        unsigned seed = 7;
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            std::this_thread::sleep_for(std::chrono::milliseconds(60 + (seed >> 16) % 200));
            ms.push_back(key_to_frame(i % 2 ? SDLK_UP : SDLK_DOWN));
        }
        push_key(SDLK_LALT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        push_key(SDLK_LALT);
    });
    // The program's messages go nowhere.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    int status = tunova_set_main(1, nullptr);
    presser.join();
    std::sort(ms.begin(), ms.end());
    FILE *out = fopen(argv[1], "w");
    if (!out || ms.empty())
        return 1;
    fprintf(out, "%f %f %f\n", ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    fclose(out);
    return status;
}
