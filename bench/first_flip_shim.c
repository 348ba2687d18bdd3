/* Preloaded into a program by bench_startup: the first time the program puts
 * a frame on the screen (SDL_Flip or SDL_UpdateRect(s)), one byte goes to the
 * descriptor that BENCH_FIRST_FLIP_FD names, so that every program's first
 * frame is seen the same way, whether it writes the LCD flush switch or not.
 * With BENCH_EXIT_AT_FIRST_FLIP set the program ends right there, so that a
 * profiler run (perf record, strace) covers the start-up alone. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

static void first_frame_seen(void)
{
    static int told;
    const char *fd = getenv("BENCH_FIRST_FLIP_FD");
    if (told)
        return;
    told = 1;
    if (fd && write(atoi(fd), "1", 1) != 1)
        return;
    if (getenv("BENCH_EXIT_AT_FIRST_FLIP"))
        _exit(0);
}

int SDL_Flip(SDL_Surface *screen)
{
    int (*real)(SDL_Surface *) = (int (*)(SDL_Surface *))dlsym(RTLD_NEXT, "SDL_Flip");
    int result = real(screen);
    first_frame_seen();
    return result;
}

void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    void (*real)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32) =
        (void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    real(screen, x, y, w, h);
    first_frame_seen();
}

void SDL_UpdateRects(SDL_Surface *screen, int count, SDL_Rect *rects)
{
    void (*real)(SDL_Surface *, int, SDL_Rect *) =
        (void (*)(SDL_Surface *, int, SDL_Rect *))dlsym(RTLD_NEXT, "SDL_UpdateRects");
    real(screen, count, rects);
    first_frame_seen();
}
