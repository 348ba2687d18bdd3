// The paged list widget.
#include "tesli/sdl_list.h"

#include "tesli/sdl_font.h"
#include "tesli/sdl_shape.h"

#include <cstdlib>
#include <cstring>

namespace {

void recompute_page(sdl_list_t *list)
{
    const int row = list->item_h + list->line_gap;
    list->item_num_page = row > 0 ? (list->rect.h - list->top_gap) / row : 0;
    if (list->item_num_page < 0)
        list->item_num_page = 0;
}

// A copy of `text`, or none for none; false when memory runs out.
bool copy_text(const char *text, char **out)
{
    *out = nullptr;
    if (!text)
        return true;
    const size_t n = std::strlen(text) + 1;
    *out = static_cast<char *>(std::malloc(n));
    if (*out)
        std::memcpy(*out, text, n);
    return *out != nullptr;
}

void set_color(SDL_Color *to, const SDL_Color *color)
{
    if (!color)
        return;
    to->r = color->r;
    to->g = color->g;
    to->b = color->b;
}

// The last item of the page that starts at top_item.
int page_end(const sdl_list_t *list)
{
    const int last = list->top_item + list->item_num_page - 1;
    return last < list->item_num - 1 ? last : list->item_num - 1;
}

bool has_pages(const sdl_list_t *list) { return list && list->item_num > 0 && list->item_num_page > 0; }

void draw_item(sdl_list_t *list, const sdl_list_item_t *item, int i, int row)
{
    const int pw = sdl_get_pen_width();
    const int half = list->item_h / 2;
    SDL_Rect box;
    box.x = Sint16(list->rect.x + list->left_gap);
    box.y = Sint16(list->rect.y + list->top_gap + row * (list->item_h + list->line_gap));
    box.w = Uint16(list->rect.w - 2 * list->left_gap);
    box.h = Uint16(list->item_h);
    if (i < SDL_LIST_BOXES)
        list->focus_rect[i] = box;

    if (i == list->cur_item) {
        SDL_Rect fill = {Sint16(box.x + pw), Sint16(box.y + pw), Uint16(box.w - pw), Uint16(list->item_h - pw)};
        sdl_draw_rect_alpha(list->screen, &fill, &list->focus_color, 100);
    } else {
        sdl_draw_rect(list->screen, &box);
    }

    int tx = box.x + pw + list->gap;
    if (item->image) {
        SDL_Rect at = {Sint16(box.x + pw + list->gap), Sint16(box.y + pw + list->gap), 0, 0};
        SDL_BlitSurface(item->image, nullptr, list->screen, &at);
        tx = box.x + pw + 2 * list->gap + item->image->w;
    }
    if (item->text) {
        const int h = half - list->gap - pw;
        SDL_Rect cut = {0, 0, Uint16(list->text_len), Uint16(h > 0 ? h : 0)};
        SDL_Rect at = {Sint16(tx), Sint16(box.y + pw + list->gap), 0, 0};
        sdl_ttf_draw_label(&cut, list->screen, &at, item->text, &list->font_color);
    }
    if (item->text2) {
        SDL_Rect at = {Sint16(tx), Sint16(box.y + pw + list->gap + half), 0, 0};
        sdl_ttf_draw_utf8_label(nullptr, list->screen, &at, item->text2, &list->font_color);
    }
    if (item->text3) {
        SDL_Rect at = {Sint16(tx + list->text_len), Sint16(box.y + pw + half), 0, 0};
        sdl_ttf_draw_utf8_label(nullptr, list->screen, &at, item->text3, &list->font_color);
    }
}

}  // namespace

TESLI_EXPORT sdl_list_t *sdl_list_create(SDL_Surface *screen, SDL_Rect *rect, SDL_Surface *image_bg, int item_h, int line_gap, int left_gap)
{
    sdl_list_t *list = static_cast<sdl_list_t *>(std::calloc(1, sizeof(sdl_list_t)));
    if (!list)
        return nullptr;
    list->items = _linklist_new();
    if (!list->items) {
        std::free(list);
        return nullptr;
    }
    if (rect)
        list->rect = *rect;
    list->screen = screen;
    list->image_bg = image_bg;
    list->item_h = item_h;
    list->line_gap = line_gap;
    list->left_gap = left_gap;
    list->gap = 16;
    list->top_gap = 10;
    list->text_len = 250;
    recompute_page(list);
    return list;
}

TESLI_EXPORT sdl_list_item_t *sdl_list_item_create(SDL_Surface *image, char *text, char *text2, char *text3, void *data)
{
    sdl_list_item_t *item = static_cast<sdl_list_item_t *>(std::calloc(1, sizeof(sdl_list_item_t)));
    if (!item)
        return nullptr;
    item->image = image;
    item->data = data;
    if (!copy_text(text, &item->text) || !copy_text(text2, &item->text2) || !copy_text(text3, &item->text3)) {
        sdl_list_item_free(item);
        return nullptr;
    }
    return item;
}

TESLI_EXPORT void sdl_list_add_item(sdl_list_t *list, sdl_list_item_t *item)
{
    if (!list || !item)
        return;
    const int before = list->items->length;
    _linklist_add_tail(list->items, item);
    if (list->items->length == before) {  // no memory for the node
        sdl_list_item_free(item);
        return;
    }
    ++list->item_num;
    list->page_num = list->item_num_page > 0 ? list->item_num / list->item_num_page : 0;
}

TESLI_EXPORT void sdl_list_item_free(void *data)
{
    sdl_list_item_t *item = static_cast<sdl_list_item_t *>(data);
    if (!item)
        return;
    std::free(item->text);
    std::free(item->text2);
    std::free(item->text3);
    std::free(item);
}

TESLI_EXPORT void sdl_list_free(sdl_list_t *list)
{
    if (!list)
        return;
    _linklist_free(list->items, sdl_list_item_free);
    std::free(list);
}

TESLI_EXPORT void sdl_set_list_screen(sdl_list_t *list, SDL_Surface *screen)
{
    if (list)
        list->screen = screen;
}

TESLI_EXPORT void sdl_set_list_image_bg(sdl_list_t *list, SDL_Surface *image)
{
    if (list)
        list->image_bg = image;
}

TESLI_EXPORT void sdl_set_list_left_gap(sdl_list_t *list, int gap)
{
    if (list)
        list->left_gap = gap;
}

TESLI_EXPORT void sdl_set_list_item_h(sdl_list_t *list, int h)
{
    if (!list || h <= 2 * list->gap)
        return;
    list->item_h = h;
    recompute_page(list);
}

TESLI_EXPORT void sdl_set_list_line_gap(sdl_list_t *list, int gap)
{
    if (!list)
        return;
    list->line_gap = gap;
    recompute_page(list);
}

TESLI_EXPORT void sdl_set_list_top_gap(sdl_list_t *list, int gap)
{
    if (!list)
        return;
    list->top_gap = gap;
    recompute_page(list);
}

TESLI_EXPORT void sdl_set_list_focus_color(sdl_list_t *list, SDL_Color *color)
{
    if (list)
        set_color(&list->focus_color, color);
}

TESLI_EXPORT void sdl_set_list_unfocus_color(sdl_list_t *list, SDL_Color *color)
{
    if (list)
        set_color(&list->unfocus_color, color);
}

TESLI_EXPORT void sdl_set_list_font_color(sdl_list_t *list, SDL_Color *color)
{
    if (list)
        set_color(&list->font_color, color);
}

TESLI_EXPORT int sdl_list_get_nitem(sdl_list_t *list) { return list ? list->item_num : 0; }

TESLI_EXPORT int sdl_list_get_cur_item_idx(sdl_list_t *list) { return list ? list->cur_item : 0; }

TESLI_EXPORT sdl_list_item_t *sdl_list_get_nth_item(sdl_list_t *list, int index)
{
    if (!list || list->items->length == 0)
        return nullptr;
    // The list counts positions from 1 and keeps them within its length.
    return static_cast<sdl_list_item_t *>(_linklist_peek_nth(list->items, index < 0 ? 1 : index + 1));
}

TESLI_EXPORT void *sdl_list_get_nth_itemdata(sdl_list_t *list, int index)
{
    sdl_list_item_t *item = sdl_list_get_nth_item(list, index);
    return item ? item->data : nullptr;
}

TESLI_EXPORT sdl_list_item_t *sdl_list_get_cur_item(sdl_list_t *list)
{
    return list ? sdl_list_get_nth_item(list, list->cur_item) : nullptr;
}

TESLI_EXPORT void *sdl_list_get_cur_itemdata(sdl_list_t *list)
{
    sdl_list_item_t *item = sdl_list_get_cur_item(list);
    return item ? item->data : nullptr;
}

TESLI_EXPORT void sdl_draw_list(sdl_list_t *list)
{
    if (!list)
        return;
    // The blit writes the drawn size back into the list's rectangle.
    SDL_Rect part = {0, 0, list->rect.w, list->rect.h};
    if (list->image_bg)
        SDL_BlitSurface(list->image_bg, &part, list->screen, &list->rect);
    if (!has_pages(list))
        return;
    list->top_item = list->cur_item / list->item_num_page * list->item_num_page;
    int row = 0;
    for (_node_t *n = list->items->head; n; n = n->next, ++row) {
        // Walk to the page first: positions before top_item are skipped.
        if (row < list->top_item)
            continue;
        const int j = row - list->top_item;
        if (j >= list->item_num_page)
            break;
        draw_item(list, static_cast<const sdl_list_item_t *>(n->data), row, j);
    }
}

TESLI_EXPORT void sdl_focus_next(sdl_list_t *list)
{
    if (!has_pages(list))
        return;
    if (list->cur_item < list->top_item + list->item_num_page - 1 && list->cur_item < list->item_num - 1)
        ++list->cur_item;
    else
        list->cur_item = list->top_item;
    sdl_draw_list(list);
}

TESLI_EXPORT void sdl_focus_prev(sdl_list_t *list)
{
    if (!has_pages(list))
        return;
    if (list->cur_item > list->top_item)
        --list->cur_item;
    else
        list->cur_item = page_end(list);
    sdl_draw_list(list);
}

TESLI_EXPORT void sdl_focus_page_down(sdl_list_t *list)
{
    if (!has_pages(list) || list->item_num < list->item_num_page)
        return;
    if (list->top_item + list->item_num_page < list->item_num)
        list->cur_item = list->top_item = list->top_item + list->item_num_page;
    sdl_draw_list(list);
}

TESLI_EXPORT void sdl_focus_page_up(sdl_list_t *list)
{
    if (!has_pages(list) || list->item_num < list->item_num_page)
        return;
    if (list->top_item != 0)
        list->cur_item = list->top_item = list->top_item - list->item_num_page;
    sdl_draw_list(list);
}
