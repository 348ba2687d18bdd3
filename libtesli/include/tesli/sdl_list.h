/* A paged list of items, each with an optional picture and up to three text
 * lines, drawn into a rectangle of a surface. The focus moves within the
 * page and wraps around there; pages turn separately. The host shows the
 * result (the list never flips the screen). */
#ifndef TESLI_SDL_LIST_H
#define TESLI_SDL_LIST_H

#include <SDL/SDL.h>

#include "tesli/export.h"
#include "tesli/linklist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Boxes kept in focus_rect; items from this number on have none. */
#define SDL_LIST_BOXES 50

typedef struct sdl_list {
    SDL_Rect rect;
    SDL_Surface *screen;
    SDL_Surface *image_bg; /* its top-left rect.w x rect.h part lies under the list */
    int left_gap;          /* left and right of the item boxes */
    int line_gap;          /* between two boxes */
    int item_h;
    int gap;               /* padding inside a box */
    int top_gap;           /* above the first box */
    int text_len;          /* width of the first line, offset of the third */
    SDL_Color font_color;
    SDL_Color focus_color;
    SDL_Color unfocus_color; /* kept for the host */
    int cur_item;
    int top_item;          /* first item of the page last drawn */
    int item_num;
    int item_num_page;     /* (rect.h - top_gap) / (item_h + line_gap) */
    int page_num;          /* item_num / item_num_page */
    SDL_Rect focus_rect[SDL_LIST_BOXES]; /* by item number, for the items drawn */
    linklist_t *items;
} sdl_list_t;

typedef struct sdl_list_item {
    SDL_Surface *image; /* the caller's */
    char *text;         /* first line, Latin-1; the item's copy */
    char *text2;        /* second line, UTF-8; the item's copy */
    char *text3;        /* third line, UTF-8; the item's copy */
    void *data;         /* the caller's */
    int charset;
} sdl_list_item_t;

/* None when memory runs out. */
TESLI_EXPORT sdl_list_t *sdl_list_create(SDL_Surface *screen, SDL_Rect *rect, SDL_Surface *image_bg, int item_h, int line_gap, int left_gap);
TESLI_EXPORT sdl_list_item_t *sdl_list_item_create(SDL_Surface *image, char *text, char *text2, char *text3, void *data);
/* The list takes the item. While a page has no room for one item, items
 * are kept but none is drawn and page_num stays 0. */
TESLI_EXPORT void sdl_list_add_item(sdl_list_t *list, sdl_list_item_t *item);
TESLI_EXPORT void sdl_list_item_free(void *data);
TESLI_EXPORT void sdl_list_free(sdl_list_t *list);
TESLI_EXPORT void sdl_set_list_screen(sdl_list_t *list, SDL_Surface *screen);
TESLI_EXPORT void sdl_set_list_image_bg(sdl_list_t *list, SDL_Surface *image);
TESLI_EXPORT void sdl_set_list_left_gap(sdl_list_t *list, int gap);
/* Ignored unless h > 2 x gap. */
TESLI_EXPORT void sdl_set_list_item_h(sdl_list_t *list, int h);
TESLI_EXPORT void sdl_set_list_line_gap(sdl_list_t *list, int gap);
TESLI_EXPORT void sdl_set_list_top_gap(sdl_list_t *list, int gap);
TESLI_EXPORT void sdl_set_list_focus_color(sdl_list_t *list, SDL_Color *color);
TESLI_EXPORT void sdl_set_list_unfocus_color(sdl_list_t *list, SDL_Color *color);
TESLI_EXPORT void sdl_set_list_font_color(sdl_list_t *list, SDL_Color *color);
TESLI_EXPORT int sdl_list_get_nitem(sdl_list_t *list);
TESLI_EXPORT int sdl_list_get_cur_item_idx(sdl_list_t *list);
TESLI_EXPORT sdl_list_item_t *sdl_list_get_cur_item(sdl_list_t *list);
TESLI_EXPORT void *sdl_list_get_cur_itemdata(sdl_list_t *list);
/* An index past the end gives the last item, a negative one the first. */
TESLI_EXPORT sdl_list_item_t *sdl_list_get_nth_item(sdl_list_t *list, int index);
TESLI_EXPORT void *sdl_list_get_nth_itemdata(sdl_list_t *list, int index);
/* Draws the page holding the focused item. */
TESLI_EXPORT void sdl_draw_list(sdl_list_t *list);
TESLI_EXPORT void sdl_focus_next(sdl_list_t *list);
TESLI_EXPORT void sdl_focus_prev(sdl_list_t *list);
TESLI_EXPORT void sdl_focus_page_down(sdl_list_t *list);
TESLI_EXPORT void sdl_focus_page_up(sdl_list_t *list);

#ifdef __cplusplus
}
#endif

#endif
