// The list widget with 10,000 items: finding the focused item, any item and
// drawing the page, with the focus on the first page (the peer: what a
// position costs where nothing has to be walked) and on the last page.
#include "tesli/sdl_list.h"
#include "tesli/sdl_shape.h"
#include "tesli/tesli.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ITEMS = 10000;

SDL_Surface *screen = nullptr;
sdl_list_t *list = nullptr;

// Inside the page, not at an end of the list.
void focus_at(const benchmark::State &state) { list->cur_item = state.range(0) ? ITEMS - 5 : 4; }

void bench_cur_item(benchmark::State &state)
{
    focus_at(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(sdl_list_get_cur_itemdata(list));
}

void bench_nth_item(benchmark::State &state)
{
    const int at = state.range(0) ? ITEMS - 5 : 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(sdl_list_get_nth_item(list, at));
}

void bench_draw(benchmark::State &state)
{
    focus_at(state);
    for (auto _ : state)
        sdl_draw_list(list);
}

}  // namespace

int main(int argc, char **argv)
{
    screen = dummy_screen(sdl_init);
    SDL_Color white = {255, 255, 255, 0};
    sdl_set_pen(&white, 2, screen);
    SDL_Rect rect = {0, 0, 480, 800};
    list = sdl_list_create(screen, &rect, nullptr, 60, 10, 8);
    sdl_set_list_focus_color(list, &white);
    for (intptr_t i = 0; i < ITEMS; ++i)
        sdl_list_add_item(list, sdl_list_item_create(nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void *>(i)));
    // Argument 0: first page; 1: last page.
    benchmark::RegisterBenchmark("focused item", bench_cur_item)->Arg(0)->Arg(1);
    benchmark::RegisterBenchmark("nth item", bench_nth_item)->Arg(0)->Arg(1);
    benchmark::RegisterBenchmark("draw page", bench_draw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sdl_list_free(list);
    sdl_release();
    return 0;
}
