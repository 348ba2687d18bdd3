/* The library's demo: a reader's shelf of twelve books in the list widget,
 * each with its cover and three text lines; the focus and page keys, every
 * page transition on a key, and the bookmarks and recent books stored as it
 * goes.
 *
 *   Up, Down       focus            Left, Right   page up, down (change page)
 *   Return, A      open the book (pop page; it becomes the most recent)
 *   Tab            bookmark the book's next free slot
 *   1 .. 7         push, pop, drawer in, drawer out, close door, open door,
 *                  change page, played with a page over the shelf
 *   Alt            close the open book (push page), or leave
 *
 * Each time it has drawn all that the keys so far asked for and finds no
 * event waiting, it says so on standard output ("idle after key N", N the
 * key presses so far), so that whoever watches knows the screen has settled.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tesli.h>

#define BOOKS 12
#define FPS 20 /* frames per second of the paced transitions */

static const char *const titles[BOOKS] = {
    "Aurora", "Bridges", "Caf\xe9 Nights", "Delta", "Embers", "Fjord",
    "Gale", "Harbour", "Island", "Juniper", "Kestrel", "Lantern",
};
static const char *const authors[BOOKS] = {
    "Ana Lima", "Björn Ek", "Chloé Roux", "Dmitri Orlov", "Émile Gris", "Freja Holm",
    "Gao Yan 高岩", "Hana Sato 佐藤", "Inês Costa", "Jonas Berg", "Kai Wen 凯文", "Lena Vogt",
};

static SDL_Surface *screen, *bg, *shelf_bg, *page, *covers[5];
static sdl_list_t *shelf;
static char paths[BOOKS][64];
static SDL_Color light = {242, 245, 250, 0}, amber = {255, 178, 84, 0}, night = {10, 14, 34, 0};
static SDL_Rect shelf_rect = {0, 60, 480, 680};
static int keys, keys_told = -1; /* key presses so far, and when last idle */

/* The next event, or 0 after a nap when none is waiting. */
static int next_event(SDL_Event *e)
{
    if (SDL_PollEvent(e)) {
        if (e->type == SDL_KEYDOWN)
            keys++;
        return 1;
    }
    if (keys != keys_told) {
        printf("tesli_demo: idle after key %d\n", keys);
        fflush(stdout);
        keys_told = keys;
    }
    SDL_Delay(10); /* nothing pending: nap */
    return 0;
}

static void text(int x, int y, const char *utf8, SDL_Color *color)
{
    SDL_Rect at = {(Sint16)x, (Sint16)y, 0, 0};
    sdl_ttf_draw_utf8_label(NULL, screen, &at, (char *)utf8, color);
}

/* The third line of a book: its bookmarks and its last page. */
static void book_state(int book, char *line, size_t size)
{
    bookmark_t bm;
    if (app_get_bookmark((unsigned char *)paths[book], &bm))
        snprintf(line, size, "%d ★  p.%d", bm.num, bm.last_page);
    else
        snprintf(line, size, "new");
}

static void fill_shelf(void)
{
    int i;
    char line[32];
    /* The list lays the top-left part of its background under itself: the
     * page's background from the list's place on. */
    SDL_Rect from = shelf_rect, at = {0, 0, 0, 0};
    shelf_bg = sdl_create_surface(shelf_rect.w, shelf_rect.h);
    SDL_SetAlpha(shelf_bg, 0, 255);
    SDL_BlitSurface(bg, &from, shelf_bg, &at);
    shelf = sdl_list_create(screen, &shelf_rect, shelf_bg, 84, 6, 12);
    sdl_set_list_focus_color(shelf, &amber);
    sdl_set_list_unfocus_color(shelf, &light);
    sdl_set_list_font_color(shelf, &light);
    for (i = 0; i < BOOKS; i++) {
        snprintf(paths[i], sizeof paths[i], "/mnt/sd/books/%s.txt", titles[i]);
        book_state(i, line, sizeof line);
        sdl_list_add_item(shelf, sdl_list_item_create(covers[i % 5], (char *)titles[i], (char *)authors[i], line,
                                                      (void *)paths[i]));
    }
}

/* The item's third line again, after its bookmark file changed. The item's
 * text copies come from malloc: sdl_list_item_free frees them. */
static void refresh_item(int book)
{
    sdl_list_item_t *item = sdl_list_get_nth_item(shelf, book);
    char line[32];
    size_t n;
    if (!item)
        return;
    book_state(book, line, sizeof line);
    n = strlen(line) + 1;
    free(item->text3);
    item->text3 = malloc(n);
    if (item->text3)
        memcpy(item->text3, line, n);
}

/* Title band, shelf, and the most recent book in the hint band. */
static void draw_shelf(void)
{
    recent_t recent;
    char line[256];
    SDL_Rect top = {0, 0, 480, 60}, bottom = {0, 740, 480, 60};
    apply_surface(bg, &top, screen, &top);
    top.x = top.y = 0;
    apply_surface(bg, &bottom, screen, &bottom);
    text(16, 14, "libtesli · shelf", &amber);
    sdl_draw_list(shelf);
    app_get_recent(&recent);
    if (recent.book_num > 0) {
        /* The paths are Latin-1, as the titles are: shown through UCS-2. */
        uint16_t units[64];
        uint8_t name[3 * 64 + 1];
        char path[RECENT_PATH_LEN + 1] = "";
        unsigned char file[64];
        const char *last;
        memcpy(path, recent.path[0], RECENT_PATH_LEN); /* a full slot has no zero */
        last = strrchr(path, '/');
        snprintf((char *)file, sizeof file, "%.63s", last ? last + 1 : path);
        units[str_iso_8859_1_to_unicode(file, units, 63) - 1] = 0;
        UnicodeToUtf8(units, name);
        snprintf(line, sizeof line, "recent (%d): %s", recent.book_num, (const char *)name);
    } else {
        snprintf(line, sizeof line, "recent: none yet");
    }
    text(16, 758, line, &light);
}

/* The open book: its page with the title in the band. */
static SDL_Surface *book_page(int book)
{
    SDL_Surface *p = sdl_create_surface(page->w, page->h);
    SDL_Rect at = {0, 0, 0, 0};
    SDL_SetAlpha(page, 0, 255);
    SDL_BlitSurface(page, NULL, p, &at);
    at.x = 24;
    at.y = 20;
    sdl_ttf_draw_label(NULL, p, &at, (char *)titles[book], &night);
    return p;
}

static void play(int effect)
{
    SDL_Rect centre = {20, 80, (Uint16)page->w, (Uint16)page->h};
    SDL_Rect whole = {0, 0, 480, 800};
    draw_shelf();
    switch (effect) {
    case 1: sdl_cartoon_push_page(screen, page, centre, FPS); break;
    case 2: sdl_cartoon_pop_page(screen, page, centre, FPS); break;
    case 3: sdl_cartoon_drawer_in(screen, page, whole, FPS, 1); break;
    case 4: sdl_cartoon_drawer_out(screen, page, whole, FPS, 2); break;
    case 5: sdl_cartoon_close_door(screen, page, 80, whole, FPS, 1); break;
    case 6: sdl_cartoon_open_door(screen, page, centre, whole, FPS, 1); break;
    case 7: sdl_cartoon_change_page(screen, page, centre, whole, FPS, 3); break;
    }
    SDL_Delay(300);
    draw_shelf();
    SDL_Flip(screen);
}

/* Left or right: the old page slides out over the new one. */
static void turn(int forward)
{
    SDL_Surface *old = sdl_create_surface(shelf_rect.w, shelf_rect.h);
    SDL_Rect from = shelf_rect, at = {0, 0, 0, 0};
    int top = shelf->top_item;
    SDL_SetAlpha(old, 0, 255);
    SDL_BlitSurface(screen, &from, old, &at);
    if (forward)
        sdl_focus_page_down(shelf);
    else
        sdl_focus_page_up(shelf);
    if (shelf->top_item != top)
        sdl_cartoon_change_page2(screen, old, shelf_rect, shelf_rect, FPS, forward ? 1 : 2);
    SDL_FreeSurface(old);
    draw_shelf();
    SDL_Flip(screen);
}

static void open_book(int book)
{
    SDL_Surface *p = book_page(book);
    SDL_Rect centre = {20, 80, (Uint16)p->w, (Uint16)p->h};
    SDL_Event e;
    int open = 1;
    app_update_recent((unsigned char *)paths[book]);
    app_update_lastbook((unsigned char *)paths[book], 1, 100, 0, 0, 1 + book * 7);
    draw_shelf();
    sdl_cartoon_pop_page(screen, p, centre, FPS);
    while (open) {
        if (!next_event(&e))
            continue;
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_LALT))
            open = 0;
    }
    draw_shelf();
    sdl_cartoon_push_page(screen, p, centre, FPS);
    SDL_FreeSurface(p);
    refresh_item(book);
    draw_shelf();
    SDL_Flip(screen);
}

static void bookmark(int book)
{
    bookmark_t bm;
    unsigned short words[16];
    const char *t = titles[book];
    int slot = 0, n;
    for (n = 0; t[n] && n < 16; n++)
        words[n] = (unsigned char)t[n];
    if (app_get_bookmark((unsigned char *)paths[book], &bm))
        while (slot < 4 && bm.page[slot] != -1)
            slot++;
    app_add_bookmark((unsigned char *)paths[book], slot, 1, 100, 0, 10 + slot, words, n);
    refresh_item(book);
    draw_shelf();
    SDL_Flip(screen);
}

int main(void)
{
    static char names[5][24];
    int i, running = 1;
    SDL_Event e;

    screen = sdl_init();
    if (!screen || sdl_ttf_init() != 0 || sdl_open_font("/usr/share/fonts/vx31.ttf", 18) != 0) {
        puts("tesli_demo: no screen or no font");
        return 1;
    }
    SDL_WM_SetCaption("tesli_demo", "tesli_demo");
    bg = load_image("./res/bg.png");
    page = load_image("./res/page.png");
    for (i = 0; i < 5; i++) {
        snprintf(names[i], sizeof names[i], "./res/cover%d.png", i);
        covers[i] = load_image(names[i]);
    }
    if (!bg || !page) {
        puts("tesli_demo: pictures missing");
        return 1;
    }
    sys_check_bmk_mm();
    sdl_set_pen(&light, 2, screen);
    fill_shelf();
    draw_shelf();
    SDL_Flip(screen);

    while (running) {
        if (!next_event(&e))
            continue;
        if (e.type == SDL_QUIT) {
            running = 0;
        } else if (e.type == SDL_KEYDOWN) {
            const int book = sdl_list_get_cur_item_idx(shelf);
            switch (e.key.keysym.sym) {
            case SDLK_UP: sdl_focus_prev(shelf); SDL_Flip(screen); break;
            case SDLK_DOWN: sdl_focus_next(shelf); SDL_Flip(screen); break;
            case SDLK_LEFT: turn(0); break;
            case SDLK_RIGHT: turn(1); break;
            case SDLK_RETURN:
            case SDLK_LCTRL: open_book(book); break;
            case SDLK_TAB: bookmark(book); break;
            case SDLK_LALT: running = 0; break;
            default:
                if (e.key.keysym.sym >= SDLK_1 && e.key.keysym.sym <= SDLK_7)
                    play(e.key.keysym.sym - SDLK_0);
                break;
            }
        }
    }

    sdl_list_free(shelf);
    for (i = 0; i < 5; i++)
        sdl_image_free(covers[i]);
    sdl_image_free(page);
    sdl_image_free(shelf_bg);
    sdl_image_free(bg);
    sdl_close_font();
    sdl_ttf_free();
    sdl_release();
    puts("tesli_demo: bye");
    return 0;
}
