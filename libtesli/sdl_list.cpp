// The paged list widget.
#include "tesli/sdl_list.h"

#include "tesli/sdl_font.h"
#include "tesli/sdl_shape.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Wide = std::int64_t;

// The list with what only the library sees: the items by position, so that
// the n-th item is found without walking the nodes.
struct ListBlock {
    sdl_list_t list;  // first, so that the host's pointer is the block's
    // The table borrows its pointers: the items belong to the linked list's nodes, and only the
    // array itself is the block's to free.
    sdl_list_item_t **by_position;
    int positions;  // entries in use
    // Entries allocated, at least `positions`; 0 until the first growth.
    int room;
};

// Valid only for a list made by sdl_list_create, since a bare sdl_list_t has no table behind it.
ListBlock *block_of(sdl_list_t *list) { return reinterpret_cast<ListBlock *>(list); }

// Makes the table again from the nodes when they changed behind the list's
// back (the item list is the host's to reach too); false without memory.
bool index_items(sdl_list_t *list)
{
    ListBlock *b = block_of(list);
    const linklist_t *items = list->items;
    const int n = items->length;
    // Equal counts and the same last item are taken as a table still in step, which spares a walk
    // on each look-up. The test for 0 comes first because an empty list has no last entry to
    // compare.
    if (b->positions == n && (n == 0 || b->by_position[n - 1] == items->tail->data))
        return true;
    if (n > b->room) {
        // The result goes to a temporary so that a failed realloc leaves the old table and its
        // room usable.
        void *grown = std::realloc(b->by_position, size_t(n) * sizeof *b->by_position);
        if (!grown)
            return false;
        b->by_position = static_cast<sdl_list_item_t **>(grown);
        b->room = n;
    }
    int i = 0;
    // The bound on i keeps the writes within the room even if the chain holds more nodes than its
    // length says.
    for (const _node_t *node = items->head; node && i < n; node = node->next)
        b->by_position[i++] = static_cast<sdl_list_item_t *>(node->data);
    b->positions = i;
    return true;
}

// Appends to the table; false without memory (the table is then made anew
// on the next look-up).
void index_appended(sdl_list_t *list, sdl_list_item_t *item)
{
    ListBlock *b = block_of(list);
    // The node is already linked in, so a table in step is exactly one entry short. Otherwise
    // appending would put the item at the wrong position, and the rebuild is left to index_items.
    if (b->positions != list->items->length - 1)
        return;
    if (b->positions == b->room) {
        // Room goes 16, 32, 64 and so on, so that adding many items reallocates rarely; the halved
        // limit keeps the doubling from overflowing.
        const int room = b->room > 0 ? (b->room < INT_MAX / 2 ? b->room * 2 : INT_MAX) : 16;
        void *grown = std::realloc(b->by_position, size_t(room) * sizeof *b->by_position);
        // The table stays one entry behind the list, which index_items notices by the count.
        if (!grown)
            return;
        b->by_position = static_cast<sdl_list_item_t **>(grown);
        b->room = room;
    }
    b->by_position[b->positions++] = item;
}

// The item at `index`, kept within 0 .. item count - 1; none when empty.
sdl_list_item_t *item_at(sdl_list_t *list, int index)
{
    const int n = list->items->length;
    if (n == 0)
        return nullptr;
    // With 5 items, index -3 gives item 0 and index 9 gives item 4.
    const int i = index < 0 ? 0 : index >= n ? n - 1 : index;
    if (index_items(list))
        return block_of(list)->by_position[i];
    // Without memory for the table the nodes are walked instead; position 0 is asked for as 1.
    return static_cast<sdl_list_item_t *>(_linklist_peek_nth(list->items, i + 1));
}

// These three saturate at the ends of the target type, where a plain cast would wrap to an
// unrelated value.
int clamp_int(Wide v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v); }
Sint16 clamp_s16(Wide v) { return Sint16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
Uint16 clamp_u16(Wide v) { return Uint16(v < 0 ? 0 : v > 65535 ? 65535 : v); }

// Counts the whole rows that fit below the top gap: height 240, top gap 10, item height 50 and
// line gap 6 give 230 / 56 = 4. A row height of zero or less gives 0, which has_pages turns into
// no items drawn and no focus moves.
void recompute_page(sdl_list_t *list)
{
    const Wide row = Wide(list->item_h) + list->line_gap;
    const Wide page = row > 0 ? (Wide(list->rect.h) - list->top_gap) / row : 0;
    list->item_num_page = page < 0 ? 0 : clamp_int(page);
}

// A copy of `text`, or none for none; false when memory runs out.
bool copy_text(const char *text, char **out)
{
    *out = nullptr;
    // A missing text counts as success, so that the caller can tell it from a failed allocation.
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
    // With 10 items, 4 a page and top_item 8, the sum gives 11 and the result is cut to 9.
    const Wide last = Wide(list->top_item) + list->item_num_page - 1;
    return last < list->item_num - 1 ? int(last) : list->item_num - 1;
}

// Must hold before sdl_draw_list divides by item_num_page.
bool has_pages(const sdl_list_t *list) { return list && list->item_num > 0 && list->item_num_page > 0; }

// Every position is worked out in 64 bits and kept within what SDL's
// rectangles hold: the pen width and the gaps are the caller's to choose.
void draw_item(sdl_list_t *list, const sdl_list_item_t *item, int i, int row)
{
    const Wide pw = sdl_get_pen_width();
    const Wide half = list->item_h / 2, gap = list->gap;
    const Wide x = Wide(list->rect.x) + list->left_gap;
    // With rect.y 0, top gap 10, item height 50 and line gap 6, row 2 starts at 10 + 2 * 56 = 122.
    const Wide y = Wide(list->rect.y) + list->top_gap + Wide(row) * (Wide(list->item_h) + list->line_gap);
    SDL_Rect box;
    box.x = clamp_s16(x);
    box.y = clamp_s16(y);
    // The left gap is taken off both sides: width 320 with a gap of 10 leaves 300.
    box.w = clamp_u16(Wide(list->rect.w) - 2 * Wide(list->left_gap));
    box.h = clamp_u16(list->item_h);
    // Boxes are stored by list position, not by row, so items from SDL_LIST_BOXES on are drawn
    // without being recorded.
    if (i < SDL_LIST_BOXES)
        list->focus_rect[i] = box;

    if (i == list->cur_item) {
        SDL_Rect fill = {clamp_s16(x + pw), clamp_s16(y + pw), clamp_u16(box.w - pw), clamp_u16(list->item_h - pw)};
        sdl_draw_rect_alpha(list->screen, &fill, &list->focus_color, 100);
    } else {
        sdl_draw_rect(list->screen, &box);
    }

    // Text starts one gap in, or after the picture and a second gap: pen 1, gap 16 and a picture
    // 48 wide put it at x + 81.
    Wide tx = x + pw + gap;
    if (item->image) {
        SDL_Rect at = {clamp_s16(x + pw + gap), clamp_s16(y + pw + gap), 0, 0};
        SDL_BlitSurface(item->image, nullptr, list->screen, &at);
        tx = x + pw + 2 * gap + item->image->w;
    }
    if (item->text) {
        // The first text is cut to the upper half of the item: height 80, gap 16 and pen 1 leave
        // 40 - 16 - 1 = 23 rows.
        const Wide h = half - gap - pw;
        SDL_Rect cut = {0, 0, clamp_u16(list->text_len), clamp_u16(h)};
        SDL_Rect at = {clamp_s16(tx), clamp_s16(y + pw + gap), 0, 0};
        sdl_ttf_draw_label(&cut, list->screen, &at, item->text, &list->font_color);
    }
    if (item->text2) {
        SDL_Rect at = {clamp_s16(tx), clamp_s16(y + pw + gap + half), 0, 0};
        sdl_ttf_draw_utf8_label(nullptr, list->screen, &at, item->text2, &list->font_color);
    }
    if (item->text3) {
        // Sits text_len to the right of the other texts, in the lower half like text2 but one gap
        // higher.
        SDL_Rect at = {clamp_s16(tx + list->text_len), clamp_s16(y + pw + half), 0, 0};
        sdl_ttf_draw_utf8_label(nullptr, list->screen, &at, item->text3, &list->font_color);
    }
}

}  // namespace

TESLI_EXPORT sdl_list_t *sdl_list_create(SDL_Surface *screen, SDL_Rect *rect, SDL_Surface *image_bg, int item_h, int line_gap, int left_gap)
{
    // Zeroed memory matters: the table starts null with no room, and the focus starts at item 0.
    ListBlock *block = static_cast<ListBlock *>(std::calloc(1, sizeof(ListBlock)));
    if (!block)
        return nullptr;
    sdl_list_t *list = &block->list;
    list->items = _linklist_new();
    if (!list->items) {
        std::free(block);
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
    // Has to follow the rectangle, the heights and top_gap, as it reads them all. Without a
    // rectangle the height is 0 and so is the page size.
    recompute_page(list);
    return list;
}

// The texts are copied, while the picture and `data` are borrowed and remain the caller's to free.
TESLI_EXPORT sdl_list_item_t *sdl_list_item_create(SDL_Surface *image, char *text, char *text2, char *text3, void *data)
{
    sdl_list_item_t *item = static_cast<sdl_list_item_t *>(std::calloc(1, sizeof(sdl_list_item_t)));
    if (!item)
        return nullptr;
    item->image = image;
    item->data = data;
    // The first failure skips the later copies, whose pointers are still null from calloc, so the
    // item can be freed as it stands.
    if (!copy_text(text, &item->text) || !copy_text(text2, &item->text2) || !copy_text(text3, &item->text3)) {
        sdl_list_item_free(item);
        return nullptr;
    }
    return item;
}

// Takes ownership of the item even on failure: it is then freed, and the caller must not use it
// again.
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
    index_appended(list, item);
    ++list->item_num;
    // Whole-number division: 10 items at 4 a page give 2.
    list->page_num = list->item_num_page > 0 ? list->item_num / list->item_num_page : 0;
}

// Takes a void pointer so that _linklist_free can call it for each node's data.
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
    // The nodes go first, because the pointer to them lies inside the block freed last.
    _linklist_free(list->items, sdl_list_item_free);
    std::free(block_of(list)->by_position);
    std::free(block_of(list));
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
    // A height of at most two gaps (32 at the default 16) is refused and the old one kept, since
    // half of it would leave the first text no rows.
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

// An index out of range gives the nearest item, so null means no list or an empty one.
TESLI_EXPORT sdl_list_item_t *sdl_list_get_nth_item(sdl_list_t *list, int index)
{
    return list ? item_at(list, index) : nullptr;
}

TESLI_EXPORT void *sdl_list_get_nth_itemdata(sdl_list_t *list, int index)
{
    // Null can mean either no item or an item that carries no data.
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
    // Rounds down to the start of the focused item's page: item 9 at 4 a page gives 9 / 4 * 4 = 8.
    // The focus functions rely on the top_item left here.
    list->top_item = list->cur_item / list->item_num_page * list->item_num_page;
    const int count = list->items->length;
    for (int j = 0; j < list->item_num_page && Wide(list->top_item) + j < count; ++j) {
        const int i = list->top_item + j;
        // A negative cur_item gives a negative top_item, and item_at would draw item 0 for each
        // such row.
        if (i >= 0)
            draw_item(list, item_at(list, i), i, j);
    }
}

TESLI_EXPORT void sdl_focus_next(sdl_list_t *list)
{
    if (!has_pages(list))
        return;
    // The focus wraps within its page and does not turn it: with 10 items and 4 a page, it goes 8,
    // 9, then 8 again.
    if (list->cur_item < Wide(list->top_item) + list->item_num_page - 1 && list->cur_item < list->item_num - 1)
        ++list->cur_item;
    else
        list->cur_item = list->top_item;
    sdl_draw_list(list);
}

TESLI_EXPORT void sdl_focus_prev(sdl_list_t *list)
{
    if (!has_pages(list))
        return;
    // The reverse wrap: from the top of the page the focus jumps to its last item, 4 to 7 or, on a
    // short last page, 8 to 9.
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
    // Focus and top move together to the next page's first item, 0 to 4 to 8 with 10 items at 4 a
    // page; on the last page both stay and the list is just redrawn.
    if (Wide(list->top_item) + list->item_num_page < list->item_num)
        list->cur_item = list->top_item = list->top_item + list->item_num_page;
    sdl_draw_list(list);
}

TESLI_EXPORT void sdl_focus_page_up(sdl_list_t *list)
{
    if (!has_pages(list) || list->item_num < list->item_num_page)
        return;
    // Drawing leaves top_item a multiple of the page size, so with that size unchanged the steps
    // land exactly on 0: 8, 4, 0. The focus goes to the page's first item.
    if (list->top_item != 0)
        list->cur_item = list->top_item = clamp_int(Wide(list->top_item) - list->item_num_page);
    sdl_draw_list(list);
}
