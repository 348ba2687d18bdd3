/* A C program of the reader's kind on SDL's dummy drivers, built with nothing but the flags of
 * `pkg-config tesli`: a list drawn on a surface, a transition, a timer, a
 * linked list and the checksum, then one line of what it saw. */
#include <stdio.h>
#include <string.h>
#include <tesli.h>

int main(void)
{
    SDL_Surface *screen = sdl_init();
    SDL_Surface *page = sdl_create_surface_with_color(200, 100, &(SDL_Color){10, 20, 30, 0});
    SDL_Rect rect = {0, 0, 480, 800}, region = {0, 0, 480, 800};
    SDL_Color white = {255, 255, 255, 0};
    sdl_list_t *list = sdl_list_create(screen, &rect, page, 60, 10, 8);
    linklist_t *words = _linklist_new();
    sdl_timer_t *timer = sdl_create_timer();
    static char text[] = "a book";
    const unsigned char digits[] = "123456789";
    int i;

    if (!screen || !page || !list || !words || !timer)
        return 1;
    sdl_set_pen(&white, 2, screen);
    sdl_set_list_focus_color(list, &white);
    for (i = 0; i < 12; i++)
        sdl_list_add_item(list, sdl_list_item_create(NULL, text, NULL, NULL, NULL));
    sdl_draw_list(list);
    sdl_focus_page_down(list);
    sdl_cartoon_drawer_in2(screen, page, region, 4, 1);
    sdl_start_timer(timer);
    _linklist_add_tail(words, text);
    printf("items=%d page=%d cur=%d words=%d started=%d crc=%08x\n", sdl_list_get_nitem(list), list->item_num_page,
           sdl_list_get_cur_item_idx(list), _linklist_length(words), sdl_timer_is_started(timer),
           (unsigned)calc_crc32(0, digits, 9));
    _linklist_del_head(words); /* the data is not the heap's: the list must not free it */
    _linklist_free(words, NULL);
    sdl_free_timer(timer);
    sdl_list_free(list);
    SDL_FreeSurface(page);
    sdl_release();
    return 0;
}
