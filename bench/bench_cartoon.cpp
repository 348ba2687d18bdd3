// Frames per second of the unpaced page transitions on the library's own
// screen (480 x 800 x 32, SDL's dummy video driver) against plain full-screen
// blits and flips in the same run. Goal: every transition at least 1.5
// times the blit rate.
#include "tesli/sdl_cartoon.h"
#include "tesli/tesli.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int FRAMES = 60;  // F: each call draws F + 1 frames

SDL_Surface *screen = nullptr;
SDL_Surface *page = nullptr;   // the moving picture: a page of 440 x 640
SDL_Surface *whole = nullptr;  // a full screen's picture

// The masks come from `screen->format`, so `screen` must be set before the first call. An alpha
// mask of 0 leaves the picture opaque, so its blits copy and do not blend.
SDL_Surface *picture(int w, int h, Uint32 seed)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, screen->format->Rmask, screen->format->Gmask,
                                          screen->format->Bmask, 0);
    // `pitch` counts bytes and the pixels are Uint32, hence `pitch / 4` per row. The product wraps
    // at 32 bits; with seed 0x10203, pixel x = 1, y = 0 becomes 7 * 0x10203 = 0x70E15.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x] = seed * Uint32(x * 7 + y * 13);
    return s;
}

// Total frames as a rate: the library divides the count by the time it measured. 10 iterations of
// 61 frames in 2 s give 305.
void frames_per_second(benchmark::State &state, int frames_per_call)
{
    state.counters["fps"] = benchmark::Counter(double(state.iterations()) * frames_per_call, benchmark::Counter::kIsRate);
}

void bench_blit(benchmark::State &state)
{
    for (auto _ : state) {
        // `<=` makes 61 flips an iteration, the FRAMES + 1 that a transition is counted with, so
        // both rates compare.
        for (int f = 0; f <= FRAMES; ++f) {
            SDL_BlitSurface(whole, nullptr, screen, nullptr);
            SDL_Flip(screen);
        }
    }
    frames_per_second(state, FRAMES + 1);
}

struct Effect {
    const char *name;
    std::function<void()> play;
};

std::vector<Effect> &effects()
{
    static std::vector<Effect> all;
    return all;
}

// One iteration plays one whole transition. The rate holds only while a call with FRAMES draws
// FRAMES + 1 frames.
void bench_effect(benchmark::State &state, const Effect *e)
{
    for (auto _ : state)
        e->play();
    frames_per_second(state, FRAMES + 1);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // Results are kept under the registered name, which Finalize looks up again as "blit"
            // and as each effect's name.
            const auto fps = r.counters.find("fps");
            if (fps != r.counters.end())
                fps_[r.benchmark_name()] = fps->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A benchmark that did not run, for instance under a name filter, reads as 0 here, and the
        // ratio below then becomes 0 instead of a division by zero.
        const double blit = fps_["blit"];
        std::printf("\n%-22s %10s %7s\n", "unpaced transition", "frames/s", "ratio");
        std::printf("%-22s %10.0f %7.2f\n", "full-screen blit", blit, 1.0);
        // Starts above any real ratio. With a blit rate of 400, an effect at 640 gives 1.60; an
        // effect without a result counts as 0 and becomes the lowest.
        double lowest = 1e9;
        for (const Effect &e : effects()) {
            const double ratio = blit > 0 ? fps_[e.name] / blit : 0;
            lowest = ratio < lowest ? ratio : lowest;
            std::printf("%-22s %10.0f %7.2f\n", e.name, fps_[e.name], ratio);
        }
        std::printf("lowest ratio: %.2f; goal at least 1.50\n", lowest);
    }

private:
    std::map<std::string, double> fps_;
};

}  // namespace

int main(int argc, char **argv)
{
    // Comes first, since both pictures take their pixel format from the screen.
    screen = dummy_screen(sdl_init);
    page = picture(440, 640, 0x10203);
    whole = picture(480, 800, 0x30201);
    SDL_FillRect(screen, nullptr, 0x406080);
    // The closures below copy these two rectangles, but read the globals `screen`, `page` and
    // `whole` when they are played.
    const SDL_Rect region = {0, 0, 480, 800}, at = {20, 80, 440, 640};
    effects() = {
        {"push page", [=] { sdl_cartoon_push_page2(screen, page, at, FRAMES); }},
        {"pop page", [=] { sdl_cartoon_pop_page2(screen, page, at, FRAMES); }},
        {"drawer in", [=] { sdl_cartoon_drawer_in2(screen, page, region, FRAMES, 1); }},
        {"drawer out", [=] { sdl_cartoon_drawer_out2(screen, page, region, FRAMES, 4); }},
        {"close door", [=] { sdl_cartoon_close_door2(screen, page, 80, region, FRAMES, 1); }},
        {"open door", [=] { sdl_cartoon_open_door2(screen, page, at, region, FRAMES, 2); }},
        {"change page", [=] { sdl_cartoon_change_page2(screen, whole, region, region, FRAMES, 1); }},
    };
    benchmark::RegisterBenchmark("blit", bench_blit)->Unit(benchmark::kMillisecond);
    // The benchmarks keep pointers to the vector's elements, so the list must not grow or be
    // reassigned from here until the runs end.
    for (const Effect &e : effects())
        benchmark::RegisterBenchmark(e.name, bench_effect, &e)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The pictures go only after the runs, because the closures use them at each play.
    SDL_FreeSurface(page);
    SDL_FreeSurface(whole);
    sdl_release();
    return 0;
}
