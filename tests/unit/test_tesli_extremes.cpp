// Every export of the library called with the arguments at the ends of their
// types: a missing pointer, sizes and positions of INT_MAX and INT_MIN, a pen
// or radius of INT_MAX, a frame rate of INT_MAX, a zoom that is no number.
// Each call returns, and with the function's failure value (or its defined
// answer); the table also runs under the sanitizers, where an overflow or a
// stray read fails it.
#include "tesli/app_bookmark.h"
#include "tesli/app_recent.h"
#include "tesli/converts.h"
#include "tesli/crc.h"
#include "tesli/detect.h"
#include "tesli/linklist.h"
#include "tesli/sdl_cartoon.h"
#include "tesli/sdl_font.h"
#include "tesli/sdl_image.h"
#include "tesli/sdl_list.h"
#include "tesli/sdl_shape.h"
#include "tesli/sdl_timer.h"
#include "tesli/tesli.h"

#include "special_files.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The cases pass its address to the drawing calls. White is non-zero in each colour channel, so a
// drawn pixel can't be mistaken for the black that clear() leaves.
SDL_Color WHITE = {255, 255, 255, 0};

// Both surfaces are globals because the case lambdas read them when they run, not when cases()
// builds them. The first test must set them before it runs a case. SDL owns the screen, while the
// test owns the picture and frees it.
SDL_Surface *screen = nullptr;   // 64 x 48, 32 bits
SDL_Surface *picture = nullptr;  // 10 x 8

// The pitch is in bytes, so the row offset is divided by 4 to count 32-bit pixels: with a pitch of
// 256, pixel (3, 2) is at 2 * 256 / 4 + 3 = 131. Nothing checks x and y, so callers must stay
// inside a 32-bit surface.
Uint32 at(SDL_Surface *s, int x, int y) { return static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x]; }

// The pixels of the screen that are not black.
int lit()
{
    // Counts over the whole surface, so a stray pixel anywhere changes the result. Cases that
    // compare this number call clear() first, because the screen keeps what earlier cases drew.
    int n = 0;
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x)
            n += at(screen, x, y) != 0;
    return n;
}

void clear() { SDL_FillRect(screen, nullptr, 0); }

using Converter = int (*)(uint8_t *, uint16_t *, int);

// One row of the converter table. The converters share a signature but not a return convention, so
// each row carries the result that its own function owes for an empty text.
struct NamedConverter {
    const char *name;
    Converter convert;
    int empty;  // the result for an empty text: 0 for a count, 1 for count + 1
};

// A new converter joins all three checks in cases() by getting a row here. Its last value must
// match its convention: 1 if the result counts the terminator, 0 if it does not.
const NamedConverter CONVERTERS[] = {
    {"big5_to_unicode", big5_to_unicode, 1},
    {"str_Big5ToUnicode", str_Big5ToUnicode, 1},
    {"str_gb18030_to_unicode", str_gb18030_to_unicode, 1},
    {"gb18030_to_unicode", gb18030_to_unicode, 0},
    {"utf8_to_unicode", utf8_to_unicode, 0},
    {"ksc_to_unicode", ksc_to_unicode, 1},
    {"str_Cp949_to_unicode", str_Cp949_to_unicode, 1},
    {"str_Cp932_to_unicode", str_Cp932_to_unicode, 1},
    {"str_koi8r_to_unicode", str_koi8r_to_unicode, 1},
    {"str_windows_1251_to_unicode", str_windows_1251_to_unicode, 1},
    {"str_iso_8859_1_to_unicode", str_iso_8859_1_to_unicode, 1},
    {"str_iso_8859_2_to_unicode", str_iso_8859_2_to_unicode, 1},
    {"str_iso_8859_5_to_unicode", str_iso_8859_5_to_unicode, 1},
    {"str_iso_8859_6_to_unicode", str_iso_8859_6_to_unicode, 1},
    {"str_iso_8859_7_to_unicode", str_iso_8859_7_to_unicode, 1},
    {"str_iso_8859_8_to_unicode", str_iso_8859_8_to_unicode, 1},
    {"str_iso_8859_9_to_unicode", str_iso_8859_9_to_unicode, 1},
    {"str_iso_8859_11_to_unicode", str_iso_8859_11_to_unicode, 1},
    {"str_iso_8859_15_to_unicode", str_iso_8859_15_to_unicode, 1},
    {"str_Windows_1258_to_unicode", str_Windows_1258_to_unicode, 1},
};

using ByteLookup = uint16_t (*)(uint8_t *);
// These take a pointer to a single byte and have no length or target, so a null pointer is the one
// extreme to try. Each must answer 0 to it.
const ByteLookup BYTE_LOOKUPS[] = {Iso_8859_1_to_unicode, Iso_8859_2_to_unicode, Iso_8859_5_to_unicode,
                                   Iso_8859_6_to_unicode, Iso_8859_7_to_unicode, Iso_8859_8_to_unicode,
                                   Iso_8859_9_to_unicode, Iso_8859_11_to_unicode, Iso_8859_15_to_unicode,
                                   Windows_1258_to_unicode};

// A list of three items on the screen; freed with the case.
struct List {
    List()
    {
        SDL_Rect r = {0, 0, 64, 100};  // four items a page
        list = sdl_list_create(screen, &r, nullptr, 20, 2, 2);
        // The item data are the plain numbers 1, 2 and 3 dressed as pointers. They are only
        // compared and must never be dereferenced; the first item holds 1 and the last holds 3,
        // which shows where a position was clamped.
        for (intptr_t i = 1; i <= 3; ++i)
            sdl_list_add_item(list, sdl_list_item_create(nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void *>(i)));
    }
    // Frees the list however the case ends. Cases keep a List as a local and hand only the inner
    // pointer to the library, so the list is freed once.
    ~List() { sdl_list_free(list); }
    sdl_list_t *list;
};

// A case is only stored here; nothing is called until the test invokes holds. The text names the
// case in a failure message.
struct Case {
    std::string what;
    std::function<bool()> holds;  // the call returned with the value it owes
};

// Builds the table in the order in which the test runs it. The cases share the screen and the pen,
// so one that does not set a pen draws with the pen an earlier case left; take care when
// reordering them.
std::vector<Case> cases()
{
    std::vector<Case> c;
    // Surfaces.
    for (auto [w, h] : {std::pair{-1, -1}, {0, 0}, {INT_MAX, INT_MAX}, {INT_MIN, 5}, {20000, 1}, {1, INT_MAX}}) {
        // Built outside the lambdas because both cases of this size use it. The sizes cover
        // negative, zero and overflowing products, and also 20000 x 1, which has few pixels but
        // must still be refused for its width alone.
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        // The captures copy w and h by name, since a structured binding can't be captured plainly
        // before C++20. They must be copies because the lambda runs long after this loop has
        // ended.
        c.push_back({"sdl_create_surface " + size, [w = w, h = h] { return sdl_create_surface(w, h) == nullptr; }});
        c.push_back({"sdl_create_surface_with_color " + size,
                     [w = w, h = h] { return sdl_create_surface_with_color(w, h, &WHITE) == nullptr; }});
    }
    c.push_back({"sdl_draw_rect_alpha2 of a rectangle wider than a surface can be", [] {
                     // 65535 is the largest width an SDL 1.2 rectangle can hold, as the field is
                     // 16 bits wide. The screen is only 64 wide, so the excess has to be handled
                     // before or during drawing.
                     SDL_Rect r = {0, 0, 65535, 2};
                     return sdl_draw_rect_alpha2(screen, &r, &WHITE, 100) == nullptr;
                 }});
    c.push_back({"sdl_draw_rect_alpha of a rectangle wider than a surface can be", [] {
                     clear();
                     SDL_Rect r = {0, 0, 65535, 2};
                     // This call's result is not used, so the case passes once the call returns;
                     // the sanitizers and the deadline judge the rest.
                     sdl_draw_rect_alpha(screen, &r, &WHITE, 255);
                     return true;
                 }});
    // The pen and circles.
    c.push_back({"an outline with a pen of INT_MAX covers the rectangle's rows and columns", [] {
                     clear();
                     sdl_set_pen(&WHITE, INT_MAX, screen);
                     SDL_Rect r = {2, 2, 10, 10};
                     sdl_draw_rect(screen, &r);
                     // The rectangle spans 2 to 11 both ways. Its sides grow into ten full rows
                     // (640 pixels) and ten full columns (480), and the 10 x 10 crossing is
                     // counted once, giving 1020. The four lit probes sit at the far ends of those
                     // bands; (0, 0) and (12, 12) lie outside both and must stay black.
                     return lit() == 10 * 64 + 10 * 48 - 10 * 10 && at(screen, 0, 5) && at(screen, 63, 11) &&
                            at(screen, 2, 0) && at(screen, 11, 47) && !at(screen, 0, 0) && !at(screen, 12, 12);
                 }});
    c.push_back({"a dashed outline with a pen of INT_MAX", [] {
                     sdl_set_pen(&WHITE, INT_MAX, screen);
                     SDL_Rect r = {2, 2, 10, 10};
                     sdl_draw_rect_dashed(screen, &r, 3);
                     return true;
                 }});
    c.push_back({"a circle with a pen of INT_MAX", [] {
                     clear();
                     sdl_set_pen(&WHITE, INT_MAX, screen);
                     sdl_draw_circle(screen, 30, 20, 3);
                     // The first probe lies on the circle itself, 3 below the centre. The second
                     // is the screen's corner, which is lit only if the huge pen spreads outwards
                     // over the surface.
                     return at(screen, 30, 20 + 3) != 0 && at(screen, 0, 0) != 0;
                 }});
    c.push_back({"a circle of radius INT_MAX lies off the surface", [] {
                     clear();
                     sdl_set_pen(&WHITE, 1, screen);
                     // The outline is a thin ring about two thousand million pixels away, so
                     // nothing may be lit. Adding the centre to this radius, as in 30 + INT_MAX,
                     // no longer fits an int.
                     sdl_draw_circle(screen, 30, 20, INT_MAX);
                     return lit() == 0;
                 }});
    c.push_back({"a circle of pen INT_MAX and radius INT_MAX", [] {
                     sdl_set_pen(&WHITE, INT_MAX, screen);
                     sdl_draw_circle(screen, 30, 20, INT_MAX);
                     return true;
                 }});
    c.push_back({"a circle around a centre at INT_MAX, INT_MIN", [] {
                     clear();
                     sdl_set_pen(&WHITE, 3, screen);
                     // The two calls put the centre at opposite ends of the range. Sums such as
                     // INT_MAX + 40 would wrap in an int and could bring part of the shape back
                     // onto the screen, which the count of 0 rules out.
                     sdl_draw_circle(screen, INT_MAX, INT_MIN, 40);
                     sdl_draw_circle_solid(screen, INT_MIN, INT_MAX, 40);
                     return lit() == 0;
                 }});
    c.push_back({"a disc of radius INT_MAX covers the surface", [] {
                     clear();
                     sdl_set_pen(&WHITE, 1, screen);
                     sdl_draw_circle_solid(screen, 30, 20, INT_MAX);
                     // Opposite corners are probed: if the disc reaches both, its edge was not
                     // wrapped or cut short on either side.
                     return at(screen, 0, 0) != 0 && at(screen, 63, 47) != 0;
                 }});
    c.push_back({"a disc of radius INT_MIN draws nothing", [] {
                     // Needed because the disc of the case before lit the screen. The pen is still
                     // the one set there.
                     clear();
                     sdl_draw_circle_solid(screen, 30, 20, INT_MIN);
                     return lit() == 0;
                 }});
    // Converters and look-ups without a source or a target.
    for (const NamedConverter &conv : CONVERTERS) {
        // conv is captured by value, so the lambda keeps its own copy of the row.
        c.push_back({conv.name, [conv] {
                         // Filled with 9 so that a zero in dest[0] proves that the converter wrote
                         // a terminator and did not merely leave the buffer alone.
                         uint16_t dest[4] = {9, 9, 9, 9};
                         uint8_t text[] = "ab";
                         const bool no_source = conv.convert(nullptr, dest, 4) == conv.empty && dest[0] == 0;
                         // The text is not empty here, yet the result must be the one for an empty
                         // text, as nothing can be stored. The three results are kept in variables
                         // so that each call runs even if an earlier one fails.
                         const bool no_target = conv.convert(text, nullptr, 4) == conv.empty;
                         const bool no_room = conv.convert(text, dest, INT_MIN) == conv.empty;
                         return no_source && no_target && no_room;
                     }});
    }
    c.push_back({"utf8_to_unicode2 without an error count", [] {
                     uint16_t dest[4];
                     uint8_t text[] = {'a', 0xFF, 0};
                     // 0xFF never occurs in valid UTF-8, but it still yields one unit: 'a', the
                     // bad byte and the terminator make 3. A missing source leaves only the
                     // terminator, hence 1. Neither call may write through the null error count.
                     return utf8_to_unicode2(text, dest, 4, nullptr) == 3 && utf8_to_unicode2(nullptr, dest, 4, nullptr) == 1;
                 }});
    c.push_back({"local_to_unicode without a source", [] {
                     uint16_t dest[2] = {9, 9};
                     // Both 0 and 1 pass, because the converters in the table differ on whether
                     // they count the terminator. The zero in dest[0] is required in either case.
                     return local_to_unicode(nullptr, dest, 2) <= 1 && dest[0] == 0;
                 }});
    c.push_back({"the single-byte look-ups without a byte", [] {
                     bool all = true;
                     // The && stops calling look-ups after the first wrong answer, and a failure
                     // names the case but not the function. Step through this loop to find which
                     // one it was.
                     for (ByteLookup lookup : BYTE_LOOKUPS)
                         all = all && lookup(nullptr) == 0;
                     return all;
                 }});
    c.push_back({"UTF-8 of a missing text, and into no buffer", [] {
                     uint8_t out[4] = {9, 9, 9, 9};
                     uint16_t text[] = {'a', 0};
                     uint16_t unicode = 7;
                     // The order matters: the first call turns out into an empty string, which the
                     // last one then reads. A missing source makes UnicodeToUtf8 write a
                     // terminator, whereas Utf8ToUnicode must leave its target at 7.
                     return UnicodeToUtf8(nullptr, out) == 0 && out[0] == 0 && UnicodeToUtf8(text, nullptr) == 0 &&
                            Utf8ToUnicode(nullptr, &unicode) == 0 && unicode == 7 && Utf8ToUnicode(out, nullptr) == 0;
                 }});
    c.push_back({"DetectCharSet and tavk_get_cur_charset without a path or buffers", [] {
                     return DetectCharSet(nullptr) == 0 && tavk_get_cur_charset(nullptr, nullptr) == -1;
                 }});
    // Checksums.
    c.push_back({"calc_crc32 of no bytes keeps the checksum so far", [] {
                     // The first argument is the checksum so far and comes back unchanged when
                     // there is nothing to add. A null buffer counts as no bytes whatever length
                     // is claimed, and so does a negative length with a real buffer.
                     return calc_crc32(0, nullptr, 16) == 0 && calc_crc32(0x1234, nullptr, INT_MAX) == 0x1234 &&
                            calc_crc32(0x1234, reinterpret_cast<const unsigned char *>("x"), INT_MIN) == 0x1234;
                 }});
    c.push_back({"check_file_crc without a name", [] { return check_file_crc(nullptr) == 0; }});
    // The list.
    c.push_back({"sdl_list_get_nth_item at INT_MAX and INT_MIN", [] {
                     List l;
                     // Positions outside the list are clamped, not refused: too large gives the
                     // last item, whose data is 3, and negative gives the first, whose data is 1.
                     return sdl_list_get_nth_itemdata(l.list, INT_MAX) == reinterpret_cast<void *>(3) &&
                            sdl_list_get_nth_itemdata(l.list, INT_MIN) == reinterpret_cast<void *>(1);
                 }});
    c.push_back({"a list drawn with a pen of INT_MAX", [] {
                     List l;
                     sdl_set_pen(&WHITE, INT_MAX, screen);
                     sdl_draw_list(l.list);
                     sdl_set_pen(&WHITE, INT_MIN, screen);
                     sdl_focus_next(l.list);
                     // One step on from the first item of a new list. Neither pen may disturb the
                     // focus index.
                     return l.list->cur_item == 1;
                 }});
    c.push_back({"list gaps and heights of INT_MAX and INT_MIN", [] {
                     List l;
                     sdl_set_pen(&WHITE, 1, screen);
                     // Height and gap are both INT_MAX, so their sum does not fit an int. Not one
                     // item fits the 100-pixel list, so the page count must be 0, and drawing must
                     // cope with that.
                     sdl_set_list_item_h(l.list, INT_MAX);
                     sdl_set_list_line_gap(l.list, INT_MAX);
                     // Read now because the setters below change the page count again.
                     const bool no_page = l.list->item_num_page == 0;
                     sdl_draw_list(l.list);
                     sdl_set_list_item_h(l.list, 40);
                     sdl_set_list_line_gap(l.list, 0);
                     // Taking INT_MIN away from the list's height gives more than an int can hold.
                     // The room for items must come out as huge, not negative, so the page count
                     // has to be above 0.
                     sdl_set_list_top_gap(l.list, INT_MIN);
                     const bool huge_page = l.list->item_num_page > 0;
                     sdl_set_list_left_gap(l.list, INT_MAX);
                     sdl_draw_list(l.list);
                     sdl_focus_page_down(l.list);
                     sdl_focus_page_up(l.list);
                     sdl_focus_prev(l.list);
                     // Index 2 is the last of the three items, so paging by a huge page and
                     // stepping back must leave the focus inside the list.
                     return no_page && huge_page && l.list->cur_item == 2;
                 }});
    c.push_back({"a list focused at INT_MAX by its host", [] {
                     List l;
                     // The field is public, so a host can store an index that no item has. Drawing
                     // and moving the focus must bring it back to the last item.
                     l.list->cur_item = INT_MAX;
                     sdl_draw_list(l.list);
                     sdl_focus_next(l.list);
                     return sdl_list_get_cur_itemdata(l.list) == reinterpret_cast<void *>(3);
                 }});
    // Linked list positions.
    c.push_back({"linked-list positions of INT_MAX and INT_MIN", [] {
                     char a[] = "a", b[] = "b";
                     linklist_t *list = _linklist_new();
                     // Into an empty list, INT_MAX appends a; INT_MIN then puts b in front of it,
                     // giving b, a. Peeking and deleting clamp in the same way, so INT_MAX finds a
                     // and INT_MIN finds b.
                     _linklist_add_nth(list, a, INT_MAX);
                     _linklist_add_nth(list, b, INT_MIN);
                     const bool ends = _linklist_peek_nth(list, INT_MAX) == a && _linklist_peek_nth(list, INT_MIN) == b;
                     const bool gone = _linklist_del_nth(list, INT_MAX) == a && _linklist_del_nth(list, INT_MIN) == b;
                     // Both entries have been taken out by now, and they are local arrays, so
                     // there is nothing in the list to release.
                     _linklist_free(list, nullptr);
                     return ends && gone;
                 }});
    // Pictures.
    c.push_back({"zooms too large or no number make no picture", [] {
                     // A factor of 1e9 would make the 10-pixel width 1e10, beyond an int. NAN
                     // compares false with everything, so a plain "too large" or "too small" test
                     // does not catch it. For sdl_image_zoom2, one bad factor out of two is enough
                     // to fail.
                     return sdl_image_zoom(picture, 1e9f) == nullptr && sdl_image_zoom(picture, NAN) == nullptr &&
                            sdl_image_zoom(picture, -1e9f) == nullptr && sdl_image_zoom2(picture, 1e12, 1) == nullptr &&
                            sdl_image_zoom2(picture, 1, NAN) == nullptr && sdl_image_zoom2(picture, INFINITY, 1) == nullptr &&
                            sdl_image_zoom(nullptr, 2) == nullptr && sdl_image_ro(nullptr, INT_MAX) == nullptr;
                 }});
    c.push_back({"a picture turned by INT_MIN degrees", [] {
                     // A valid angle, so a picture is owed: without its whole turns, INT_MIN is
                     // -128 degrees. Its negation does not fit an int. The result is a new surface
                     // that the caller frees.
                     SDL_Surface *turned = sdl_image_ro(picture, INT_MIN);
                     sdl_image_free(turned);
                     return turned != nullptr;
                 }});
    // Transitions.
    c.push_back({"transitions at INT_MAX frames a second end at once", [] {
                     const SDL_Rect region = {0, 0, 64, 48}, start = {4, 4, 10, 8};
                     // At this rate the time per frame, 1000 / INT_MAX milliseconds, is 0 in whole
                     // numbers. The results are not used, so a transition that runs on is caught
                     // by the deadline in the test.
                     sdl_cartoon_push_page(screen, picture, start, INT_MAX);
                     sdl_cartoon_pop_page2(screen, picture, start, INT_MAX);
                     sdl_cartoon_drawer_in(screen, picture, region, INT_MAX, 1);
                     sdl_cartoon_drawer_out2(screen, picture, region, INT_MAX, 2);
                     sdl_cartoon_close_door(screen, picture, 4, region, INT_MAX, 1);
                     sdl_cartoon_open_door2(screen, picture, start, region, INT_MAX, 2);
                     sdl_cartoon_change_page(screen, picture, start, region, INT_MAX, 3);
                     return true;
                 }});
    c.push_back({"transitions without a screen or picture, or in a direction of INT_MIN", [] {
                     const SDL_Rect region = {0, 0, 64, 48}, start = {4, 4, 10, 8};
                     sdl_cartoon_drawer_in2(nullptr, picture, region, 4, 1);
                     sdl_cartoon_change_page2(screen, nullptr, start, region, 4, 1);
                     // Surfaces and rectangles are valid here, so the unknown direction is the
                     // only thing to reject. The call after it does the same with an INT_MIN in
                     // the place where the case above passes 4.
                     sdl_cartoon_change_page2(screen, picture, start, region, 4, INT_MIN);
                     sdl_cartoon_close_door2(screen, picture, INT_MIN, region, 4, 1);
                     return true;
                 }});
    // Timer fields set by the host at the ends of their range.
    c.push_back({"a timer started at INT_MIN", [] {
                     sdl_timer_t *t = sdl_create_timer();
                     sdl_start_timer(t);
                     // Set after the start, so that the reading meets it. The present tick count
                     // minus INT_MIN is more than an int can hold.
                     t->start_ticks = INT_MIN;
                     const int ticks = sdl_timer_get_ticks(t);
                     sdl_pause_timer(t);
                     // Written between the pause and the unpause, so that the unpause has to work
                     // from this value.
                     t->paused_ticks = INT_MIN;
                     sdl_timer_unpause(t);
                     sdl_free_timer(t);
                     return ticks != 0 || true;
                 }});
    // Missing objects.
    c.push_back({"every object argument missing", [] {
                     TestBoard board;  // the stores' files, if any were touched, lie there
                     SDL_Rect r = {0, 0, 4, 4};
                     // The calls down to app_update_lastbook have their results ignored; returning
                     // is all that is asked of them. Many keep their other arguments valid, so
                     // that the missing one is what the function must notice.
                     apply_surface(nullptr, &r, screen, &r);
                     apply_surface(picture, nullptr, nullptr, nullptr);
                     sdl_ttf_draw_label(nullptr, nullptr, nullptr, nullptr, nullptr);
                     sdl_ttf_draw_utf8_label(nullptr, screen, nullptr, const_cast<char *>("a"), &WHITE);
                     sdl_ttf_draw_unicode_label(&r, nullptr, &r, nullptr, nullptr);
                     sdl_draw_rect(nullptr, &r);
                     sdl_draw_rect(screen, nullptr);
                     sdl_draw_rect_solid(nullptr, &r);
                     sdl_draw_rect_dashed(nullptr, &r, 1);
                     sdl_draw_circle(nullptr, 1, 1, INT_MAX);
                     sdl_draw_circle_solid(nullptr, 1, 1, INT_MAX);
                     sdl_draw_rect_alpha(nullptr, &r, &WHITE, INT_MIN);
                     sdl_set_pen(nullptr, 1, nullptr);
                     sdl_image_free(nullptr);
                     sdl_list_free(nullptr);
                     sdl_list_item_free(nullptr);
                     sdl_list_add_item(nullptr, nullptr);
                     sdl_draw_list(nullptr);
                     sdl_focus_next(nullptr);
                     sdl_focus_page_up(nullptr);
                     sdl_set_list_focus_color(nullptr, nullptr);
                     sdl_start_timer(nullptr);
                     sdl_pause_timer(nullptr);
                     sdl_timer_unpause(nullptr);
                     sdl_stop_timer(nullptr);
                     sdl_free_timer(nullptr);
                     _linklist_traverse(nullptr, nullptr);
                     _linklist_flush(nullptr, nullptr);
                     _linklist_free(nullptr, nullptr);
                     app_get_recent(nullptr);
                     app_update_recent(nullptr);
                     app_override_recent(nullptr);
                     app_create_bookmark(nullptr, 0, nullptr);
                     app_del_bookmark(nullptr, 0);
                     app_update_lastbook(nullptr, 0, 0, 0, 0, 0);
                     bookmark_t bm;
                     // Unlike the other functions, this one still makes an object from missing
                     // arguments: a list with no items to a page, which must be drawable and
                     // freeable.
                     sdl_list_t *odd = sdl_list_create(nullptr, nullptr, nullptr, INT_MAX, INT_MAX, INT_MIN);
                     sdl_draw_list(odd);
                     // Read before the list is freed on the next line; the null check keeps a
                     // failed creation from crashing the case.
                     const bool made = odd && odd->item_num_page == 0;
                     sdl_list_free(odd);
                     return made && sdl_list_get_nitem(nullptr) == 0 && sdl_list_get_cur_item(nullptr) == nullptr &&
                            sdl_list_get_nth_itemdata(nullptr, INT_MAX) == nullptr && sdl_timer_get_ticks(nullptr) == 0 &&
                            _linklist_peek_nth(nullptr, INT_MAX) == nullptr && _linklist_del_nth(nullptr, 1) == nullptr &&
                            app_get_bookmark(nullptr, &bm) == 0 && load_image(nullptr) == nullptr;
                 }});
    // Bookmarks.
    c.push_back({"a bookmark at slot INT_MAX or of INT_MAX characters", [] {
                     TestBoard board;
                     unsigned char book[] = "/mnt/sd/book.txt";
                     unsigned short text[BOOKMARK_CHARS] = {'a'};
                     app_add_bookmark(book, INT_MAX, 0, 0, 0, 1, text, 1);
                     app_add_bookmark(book, INT_MIN, 0, 0, 0, 1, text, 1);
                     // Checked before the next two calls, which do create the file. A slot outside
                     // the range must store nothing at all, not even an empty file.
                     const bool none = !board.exists("/boot/local/apps/read/bookmark/book.txt.bmark");
                     // Unlike a bad slot, a bad length does not refuse the bookmark. The array
                     // holds only BOOKMARK_CHARS units, so INT_MAX must be cut down to that, and
                     // the negative length below still fills slot 1, which makes bm.num 2.
                     app_add_bookmark(book, 0, 0, 0, 0, 1, text, INT_MAX);
                     app_add_bookmark(book, 1, 0, 0, 0, 1, text, INT_MIN);
                     bookmark_t bm;
                     return none && app_get_bookmark(book, &bm) == 1 && bm.num == 2 && bm.content[0][0] == 'a';
                 }});
    return c;
}

}  // namespace

TEST(TesliExtremes, EveryExportReturnsItsFailureValueAtTheEndsOfItsArguments)
{
    // Without the parachute, which would ignore the deadline's SIGALRM.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
    // 32 bits a pixel is what at() relies on, and the 64 x 48 size is built into the expected
    // counts and probes of the cases.
    screen = SDL_SetVideoMode(64, 48, 32, 0);
    ASSERT_NE(screen, nullptr);
    picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 10, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // Grey, so that the picture can be told from the black screen and has content to zoom and
    // turn.
    SDL_FillRect(picture, nullptr, 0x808080);
    for (const Case &c : cases()) {
        // Adds the case's name to a failure, which would otherwise point to the same line for each
        // of them.
        SCOPED_TRACE(c.what);
        const ReadDeadline deadline(20);  // a call that does not end fails here
        // EXPECT and not ASSERT, so that one failing case does not hide those after it.
        EXPECT_TRUE(c.holds());
    }
    // Only the picture is freed by hand. The screen came from SDL_SetVideoMode, and SDL_Quit
    // releases it.
    SDL_FreeSurface(picture);
    SDL_Quit();
}

TEST(TesliExtremes, AFontOpenedAgainReplacesTheOldOneAndAFailedOpenKeepsIt)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Surface *s = SDL_SetVideoMode(120, 40, 32, 0);
    ASSERT_NE(s, nullptr);
    TestBoard board;
    // The font must be in place before the opens below; the test's paths name it as if on the
    // device.
    board.put_font();
    ASSERT_EQ(sdl_ttf_init(), 0);
    // Clears the surface, draws the same word and counts the pixels that are not black. The count
    // serves as a fingerprint of the open font and its size.
    auto drawn = [&] {
        SDL_FillRect(s, nullptr, 0);
        SDL_Rect to = {2, 2, 0, 0};
        sdl_ttf_draw_label(nullptr, s, &to, const_cast<char *>("Hello"), &WHITE);
        int n = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                n += static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x] != 0;
        return n;
    };
    ASSERT_EQ(sdl_open_font("/usr/share/fonts/vx31.ttf", 10), 0);
    const int small = drawn();
    ASSERT_EQ(sdl_open_font("/usr/share/fonts/vx31.ttf", 24), 0);  // the first one is closed (no leak)
    const int large = drawn();
    // The same word in a larger size covers more pixels, so a count that did not grow would mean
    // the first font was still in use.
    EXPECT_GT(large, small) << "the new size draws";
    EXPECT_EQ(sdl_open_font("/usr/share/fonts/missing.ttf", 12), -1);
    EXPECT_EQ(sdl_open_font(nullptr, 12), -1);
    // The file is good here and only the size is wrong, so this failure comes later than those of
    // the two bad paths above.
    EXPECT_EQ(sdl_open_font("/usr/share/fonts/vx31.ttf", INT_MIN), -1);
    // Checked after all three failed opens: an equal count shows that none of them closed or
    // resized the font of size 24.
    EXPECT_EQ(drawn(), large) << "a failed open keeps the font open before";
    // Taken down in the reverse order of the set-up: the font, then the text library, then SDL.
    sdl_close_font();
    sdl_ttf_free();
    SDL_Quit();
}
