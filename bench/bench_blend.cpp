// The screen kits' picture blends (sdl_draw_pic) and the cache conversion
// (convert_to_format) against SDL's own blit or conversion of the same
// picture and a memcpy of the target's bytes, in the same run: median ns per
// frame. The pictures are the music player's: its decoration as drawn by the
// build, an opaque wallpaper of the board's kind, the 24-bit cache, the
// 16-bit screen.
#include "sound_screen.h"

#include "bench_support.h"

#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int W = 480, H = 272;
const char *const DECORATION = BENCH_ARTWORK_DIR "/usr/local/apps/tunova/res/zhuangshi.png";

SDL_Surface *display = nullptr;

// A dusk gradient with a light band, as the board's wallpaper: RGB24 as
// SDL_image loads an RGB PNG, or RGBA32 (every alpha 255) as it loads an
// RGBA one.
SDL_Surface *wallpaper(bool with_alpha)
{
    SDL_Surface *s = with_alpha ? SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
                                : SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    if (!s)
        die("no wallpaper");
    const int bytes = s->format->BytesPerPixel;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double t = y / 271.0, band = std::exp(-std::pow((y - 150 - 30 * std::sin(x / 60.0)) / 28.0, 2));
            Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bytes;
            p[0] = Uint8(std::fmin(20 + 40 * t + 90 * band, 255));
            p[1] = Uint8(std::fmin(40 + 50 * t + 70 * band, 255));
            p[2] = Uint8(std::fmin(90 + 80 * (1 - t) + 60 * band, 255));
            if (with_alpha)
                p[3] = 255;
        }
    return s;
}

// The cache (RGB24) or a surface of the screen's format, filled with the
// same bytes each time.
SDL_Surface *target(int depth)
{
    SDL_Surface *s = depth == 24 ? create_surface(W, H, 24, -1, -1) : SDL_DisplayFormat(display);
    if (!s)
        die("no target");
    unsigned seed = 3;
    for (int i = 0; i < s->h * s->pitch; ++i)
        static_cast<Uint8 *>(s->pixels)[i] = Uint8((seed = seed * 1103515245 + 12345) >> 16);
    return s;
}

struct Case {
    const char *name;
    SDL_Surface *picture;  // blended, or converted when `convert`
    int depth;             // the target's
    bool convert;
    SDL_Surface *onto;     // the target, for the blends
    std::vector<Uint8> bytes;  // what memcpy copies onto the target
};

std::vector<Case> &cases()
{
    static std::vector<Case> all;
    return all;
}

void bench_ours(benchmark::State &state, Case *c)
{
    for (auto _ : state) {
        if (c->convert) {
            SDL_Surface *s = convert_to_format(c->picture, display->format);
            benchmark::DoNotOptimize(s->pixels);
            SDL_FreeSurface(s);
        } else {
            sdl_draw_pic(0, 0, c->picture, c->onto);
            benchmark::DoNotOptimize(c->onto->pixels);
        }
        benchmark::ClobberMemory();
    }
}

void bench_sdl(benchmark::State &state, Case *c)
{
    for (auto _ : state) {
        if (c->convert) {
            SDL_Surface *s = SDL_ConvertSurface(c->picture, display->format, SDL_SWSURFACE);
            benchmark::DoNotOptimize(s->pixels);
            SDL_FreeSurface(s);
        } else {
            SDL_Rect place = {0, 0, 0, 0};
            SDL_UpperBlit(c->picture, nullptr, c->onto, &place);
            benchmark::DoNotOptimize(c->onto->pixels);
        }
        benchmark::ClobberMemory();
    }
}

void bench_memcpy(benchmark::State &state, Case *c)
{
    for (auto _ : state) {
        memcpy(c->onto->pixels, c->bytes.data(), c->bytes.size());
        benchmark::DoNotOptimize(c->onto->pixels);
        benchmark::ClobberMemory();
    }
}

// Whether our blend or conversion makes SDL's bytes.
bool same_as_sdl(const Case &c)
{
    SDL_Surface *ours = nullptr, *sdl = nullptr;
    if (c.convert) {
        ours = convert_to_format(c.picture, display->format);
        sdl = SDL_ConvertSurface(c.picture, display->format, SDL_SWSURFACE);
    } else {
        ours = target(c.depth);
        sdl = target(c.depth);
        sdl_draw_pic(0, 0, c.picture, ours);
        SDL_Rect place = {0, 0, 0, 0};
        SDL_UpperBlit(c.picture, nullptr, sdl, &place);
    }
    const bool same = ours && sdl && ours->pitch == sdl->pitch &&
                      memcmp(ours->pixels, sdl->pixels, size_t(ours->h) * ours->pitch) == 0;
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdl);
    return same;
}

// Keeps the median time of each benchmark and prints the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                ns_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-30s %10s %10s %10s %8s %8s\n", "median ns per frame", "ours", "SDL", "memcpy", "ours/SDL",
                    "ours/cpy");
        for (const Case &c : cases()) {
            const double ours = ns_[std::string(c.name) + "/ours"], sdl = ns_[std::string(c.name) + "/sdl"],
                         copy = ns_[std::string(c.name) + "/memcpy"];
            std::printf("%-30s %10.0f %10.0f %10.0f %8.2f %8.2f\n", c.name, ours, sdl, copy, sdl > 0 ? ours / sdl : 0,
                        copy > 0 ? ours / copy : 0);
        }
    }

private:
    std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char **argv)
{
    display = dummy_screen([] { return SDL_Init(SDL_INIT_VIDEO) == 0 ? SDL_SetVideoMode(W, H, 16, SDL_SWSURFACE) : nullptr; });
    SDL_Surface *decoration = IMG_Load(DECORATION);
    SDL_Surface *rgb = wallpaper(false), *opaque_rgba = wallpaper(true);
    if (!decoration || !rgb || !opaque_rgba)
        die(std::string("no pictures: ") + SDL_GetError());
    // As load_image makes them: ARGB8888 with the pixels' alpha.
    SDL_Surface *opaque_argb = display_format_alpha(rgb), *decoration_argb = display_format_alpha(decoration);
    SDL_Surface *cache = target(24);
    sdl_draw_pic(0, 0, opaque_argb, cache);
    sdl_draw_pic(0, 0, decoration_argb, cache);
    cases() = {
        {"opaque ARGB onto RGB24", opaque_argb, 24, false, nullptr, {}},
        {"decoration ARGB onto RGB24", decoration_argb, 24, false, nullptr, {}},
        {"opaque RGBA onto RGB565", opaque_rgba, 16, false, nullptr, {}},
        {"decoration RGBA onto RGB565", decoration, 16, false, nullptr, {}},
        {"opaque ARGB onto RGB565", opaque_argb, 16, false, nullptr, {}},
        {"decoration ARGB onto RGB565", decoration_argb, 16, false, nullptr, {}},
        {"RGB24 onto RGB565", rgb, 16, false, nullptr, {}},
        {"convert RGB24 to RGB565", cache, 16, true, nullptr, {}},
    };
    bool all_same = true;
    for (Case &c : cases()) {
        c.onto = target(c.depth);
        c.bytes.assign(static_cast<Uint8 *>(c.onto->pixels),
                       static_cast<Uint8 *>(c.onto->pixels) + size_t(c.onto->h) * c.onto->pitch);
        const bool same = same_as_sdl(c);
        all_same = all_same && same;
        std::printf("%-30s %s\n", c.name, same ? "as SDL makes it" : "DIFFERS from SDL");
        const std::string n = c.name;
        benchmark::RegisterBenchmark((n + "/ours").c_str(), bench_ours, &c)->Repetitions(9)->ReportAggregatesOnly();
        benchmark::RegisterBenchmark((n + "/sdl").c_str(), bench_sdl, &c)->Repetitions(9)->ReportAggregatesOnly();
        benchmark::RegisterBenchmark((n + "/memcpy").c_str(), bench_memcpy, &c)->Repetitions(9)->ReportAggregatesOnly();
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (Case &c : cases())
        SDL_FreeSurface(c.onto);
    SDL_FreeSurface(cache);
    SDL_FreeSurface(opaque_argb);
    SDL_FreeSurface(decoration_argb);
    SDL_FreeSurface(opaque_rgba);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(decoration);
    SDL_Quit();
    return all_same ? 0 : 1;
}
