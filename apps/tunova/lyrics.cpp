// Lyrics: the LRC file beside the track, decoded in its detected character
// set, split into tags and text line by line, and kept as timed lines sorted
// by time for the screen's lookups.
#include "lyrics.h"

#include "regular_file.h"
#include "tesli/detect.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

// No lyrics until the player has found and parsed a file.
int lrc_flag = 1;

namespace {

SequenceList *lrc_list = nullptr;
// The line after the one that get_lyric_by_time last returned.
LrcItem *lrc_item_next = nullptr;

// The timed lines of the list live in a few large blocks, each line taking
// only the room its text needs (a line never reads past its zero): one
// allocation per block instead of one of a whole LrcItem per line. A line
// starts only where a whole LrcItem would still fit in the block.
struct ItemBlock {
    ItemBlock *next;
    size_t used;
    alignas(LrcItem) unsigned char room[64 * 1024];
};
ItemBlock *item_blocks = nullptr;

LrcItem *new_item(int text_len)
{
    const size_t need = (offsetof(LrcItem, text) + size_t(text_len + 1) * sizeof(uint16_t) + alignof(LrcItem) - 1) /
                        alignof(LrcItem) * alignof(LrcItem);
    ItemBlock *b = item_blocks;
    if (!b || b->used + sizeof(LrcItem) > sizeof b->room) {
        b = static_cast<ItemBlock *>(std::malloc(sizeof(ItemBlock)));
        if (!b)
            return nullptr;
        b->next = item_blocks;
        b->used = 0;
        item_blocks = b;
    }
    auto *item = reinterpret_cast<LrcItem *>(b->room + b->used);
    b->used += need;
    return item;
}

void free_item_blocks()
{
    while (item_blocks) {
        ItemBlock *next = item_blocks->next;
        std::free(item_blocks);
        item_blocks = next;
    }
}

LrcItem *item_at(int i) { return static_cast<LrcItem *>(lrc_list->items[i]); }

bool is_digit(uint16_t c) { return c >= '0' && c <= '9'; }

enum class Tag { Valid, Skipped, Invalid, EndsLine };

// Seconds: "." or one or two digits with an optional "."; a fraction of up to
// three digits may follow the "." and is not used.
bool read_seconds(const uint16_t *s, int n, int *seconds)
{
    int at = 0;
    *seconds = 0;
    if (s[0] != '.') {
        while (at < n && at < 2 && is_digit(s[at]))
            *seconds = *seconds * 10 + (s[at++] - '0');
        if (at == 0)
            return false;
        if (at == n)
            return true;
        if (s[at] != '.')
            return false;
    }
    ++at;  // the "."
    for (int k = 0; k < 3 && at + k < n; ++k)
        if (!is_digit(s[at + k]))
            return false;
    return true;
}

// The characters between "[" and "]".
Tag read_tag(const uint16_t *tag, int n, int32_t *time)
{
    int colon = 0;
    while (colon < n && tag[colon] != ':')
        ++colon;
    if (colon == n)
        return Tag::Invalid;
    const int minute_chars = colon;
    const int second_chars = n - colon - 1;
    if (minute_chars == 0 && second_chars == 0)
        return Tag::EndsLine;
    if (minute_chars == 0 || second_chars == 0)
        return Tag::Skipped;

    int minutes = 0;
    for (int k = 0; k < minute_chars && k < 3; ++k) {
        if (!is_digit(tag[k]))
            return Tag::Invalid;
        minutes = minutes * 10 + (tag[k] - '0');
    }
    int seconds = 0;
    if (!read_seconds(tag + colon + 1, second_chars, &seconds))
        return Tag::Invalid;
    *time = minutes * 60 + seconds;
    return Tag::Valid;
}

// Splits one line (without its "\n") into tags and text and appends a timed
// line for every tag that counts. Lines past the list's room are dropped.
void parse_line(const uint16_t *line, int n)
{
    uint16_t text[LRC_TEXT_MAX + 1];
    int text_len = 0;
    int32_t times[LRC_TEXT_MAX];  // more tags than a line can hold
    int time_count = 0;
    bool tags_count = true;

    // The text between tags goes over in runs, up to the text's room.
    const auto add_text = [&](int from, int to) {
        const int k = std::min(to - from, LRC_TEXT_MAX - text_len);
        std::memcpy(text + text_len, line + from, size_t(k) * sizeof text[0]);
        text_len += k;
    };
    for (int i = 0; i < n;) {
        const int open = int(std::find(line + i, line + n, uint16_t{'['}) - line);
        add_text(i, open);
        if (open == n)
            break;
        const int close = int(std::find(line + open + 1, line + n, uint16_t{']'}) - line);
        // Without a "]" there is no tag, nor one later: the rest is text.
        if (close == n) {
            add_text(open, n);
            break;
        }
        int32_t time = 0;
        const Tag tag = read_tag(line + open + 1, close - open - 1, &time);
        if (tag == Tag::EndsLine)
            break;
        if (tag == Tag::Invalid)
            tags_count = false;
        else if (tag == Tag::Valid && tags_count)
            times[time_count++] = time;
        i = close + 1;
    }
    text[text_len] = 0;

    for (int t = 0; t < time_count && lrc_list->count < LRC_LIST_MAX; ++t) {
        LrcItem *item = new_item(text_len);
        if (!item)
            return;
        item->time = times[t];
        std::memcpy(item->text, text, (text_len + 1) * sizeof text[0]);
        sequence_list_add_item(lrc_list, item);
    }
}

// Splits the decoded data into lines and parses each, until the data ends, a
// line grows to LRC_TEXT_MAX characters, or the list is full (no later line
// could add to it). The buffer holds a zero byte at or after `end`, which
// the scan needs.
void parse_lines(int set, const uint8_t *data, size_t begin, size_t end)
{
    uint16_t line[LRC_TEXT_MAX];
    for (size_t at = begin; at < end && lrc_list->count < LRC_LIST_MAX;) {
        int n = 0;
        size_t used = 0;
        const int stop = scan_line(set, data + at, end - at, line, LRC_TEXT_MAX, &n, &used);
        at += used;
        if (stop == SCAN_FULL)
            return;
        if (stop == SCAN_NEWLINE && n > 0 && line[n - 1] == '\r')
            --n;
        parse_line(line, n);
    }
}

// The list in the order of an exchange sort: position i takes, in turn,
// every later item of a strictly smaller time. The lookup relies on that
// order of equal times, which is not a stable sort's. It is made without the
// n * n exchanges: the items of one time end up in the order of a queue that
// takes them in file order and, for every item of a smaller time that comes
// after the queue's first, moves its first to its end (what the exchanges do
// to them, step by step). The items of smaller times are counted with a
// Fenwick tree over the file positions.
struct TimedItem {
    int32_t time;
    int position;  // in the file's order
};
TimedItem sort_keys[LRC_LIST_MAX];
void *sorted_items[LRC_LIST_MAX];
int smaller_tree[LRC_LIST_MAX + 1];  // positions of the times already placed

void tree_add(int n, int position)
{
    for (int k = position + 1; k <= n; k += k & -k)
        ++smaller_tree[k];
}

// Placed items at the positions before `end`.
int tree_count(int end)
{
    int count = 0;
    for (int k = end; k > 0; k -= k & -k)
        count += smaller_tree[k];
    return count;
}

void sort_by_time()
{
    const int n = lrc_list->count;
    void **items = lrc_list->items;
    bool ordered = true;
    for (int i = 1; i < n && ordered; ++i)
        ordered = item_at(i - 1)->time <= item_at(i)->time;
    if (ordered)
        return;  // no exchange happens
    for (int i = 0; i < n; ++i)
        sort_keys[i] = {item_at(i)->time, i};
    std::stable_sort(sort_keys, sort_keys + n,
                     [](const TimedItem &a, const TimedItem &b) { return a.time < b.time; });
    std::fill(smaller_tree, smaller_tree + n + 1, 0);
    std::deque<int> queue;
    int out = 0;
    for (int first = 0; first < n;) {
        int end = first;
        while (end < n && sort_keys[end].time == sort_keys[first].time)
            ++end;
        queue.clear();
        // The smaller items in file positions [from, to), turning the queue.
        auto turn = [&](int from, int to) {
            if (queue.size() < 2)
                return;
            const size_t turns = size_t(tree_count(to) - tree_count(from)) % queue.size();
            std::rotate(queue.begin(), queue.begin() + long(turns), queue.end());
        };
        for (int k = first; k < end; ++k) {
            if (k > first)
                turn(sort_keys[k - 1].position + 1, sort_keys[k].position);
            queue.push_back(sort_keys[k].position);
        }
        turn(sort_keys[end - 1].position + 1, n);
        for (int position : queue)
            sorted_items[out++] = items[position];
        for (int k = first; k < end; ++k)
            tree_add(n, sort_keys[k].position);
        first = end;
    }
    std::copy(sorted_items, sorted_items + n, items);
}

// The bytes of `data` up to and with its last line end ("\n", in UTF-16 a
// unit of it); all of them when there is none.
size_t whole_lines(int set, const uint8_t *data, size_t n)
{
    const bool utf16 = set == CHAR_SET_UNICODE || set == CHAR_SET_UNICODE_BE;
    if (!utf16) {
        for (size_t end = n; end > 0; --end)
            if (data[end - 1] == '\n')
                return end;
        return n;
    }
    const size_t low = set == CHAR_SET_UNICODE ? 0 : 1;  // the unit's byte that holds 0x0A
    for (size_t end = n & ~size_t(1); end >= 2; end -= 2)
        if (data[end - 2 + low] == '\n' && data[end - 1 - low] == 0)
            return end;
    return n;
}

size_t mark_length(int set, const uint8_t *data, size_t n)
{
    if (set == CHAR_SET_UNICODE && n >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return 2;
    if (set == CHAR_SET_UNICODE_BE && n >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return 2;
    if (set == CHAR_SET_UTF8 && n >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return 3;
    return 0;
}

}  // namespace

int create_sequence_list(SequenceList **list)
{
    if (!list)
        return -1;
    *list = static_cast<SequenceList *>(std::malloc(sizeof(SequenceList)));
    if (!*list)
        return -1;
    (*list)->count = 0;
    return 0;
}

int sequence_list_add_item(SequenceList *list, void *item)
{
    if (!list || list->count >= LRC_LIST_MAX)
        return -1;
    list->items[list->count++] = item;
    return 0;
}

void sequence_list_free(SequenceList *list)
{
    if (!list)
        return;
    for (int i = 0; i < list->count; ++i)
        std::free(list->items[i]);
    std::free(list);
}

int get_lrc_file(char *lrc, const char *track, size_t size)
{
    if (!lrc || size == 0)
        return 0;
    lrc[0] = 0;
    if (!track)
        return 0;
    // The extension of the file name; a name without one gets ".lrc" added.
    const char *slash = std::strrchr(track, '/');
    const char *dot = std::strrchr(slash ? slash + 1 : track, '.');
    const size_t kept = dot ? static_cast<size_t>(dot + 1 - track) : std::strlen(track);
    const char *extension = dot ? "lrc" : ".lrc";
    const size_t length = kept + std::strlen(extension);
    // A path that does not fit is no path: the result stays empty.
    if (length >= size)
        return 0;
    std::memcpy(lrc, track, kept);
    std::strcpy(lrc + kept, extension);
    return static_cast<int>(length);
}

int lrcParse(const char *path)
{
    // The list of the track before, if the caller has not freed it.
    lrc_list_free();
    // Read once, for the detection and the parse. A file longer than the
    // bound keeps its first part, up to its last whole line. One zero byte
    // after the data keeps the scan inside the buffer when a multibyte
    // sequence is cut off by the end of the file.
    char *text = nullptr;
    const long size = read_regular_file(path, &text, OUTSIDE_FILE_LIMIT, true);
    if (size == READ_FILE_NO_MEMORY) {
        std::puts("malloc error");
        return 1;
    }
    if (size <= 0) {
        std::free(text);
        return 0;
    }
    auto *data = reinterpret_cast<uint8_t *>(text);
    size_t n = static_cast<size_t>(size);
    const int set = DetectCharSetOfText(data, n);
    if (set == 0) {
        std::free(data);
        return 0;
    }
    if (size_t(size) == OUTSIDE_FILE_LIMIT)
        n = whole_lines(set, data, n);

    if (create_sequence_list(&lrc_list) != 0) {
        std::free(data);
        std::puts("malloc error");
        return 1;
    }
    parse_lines(set, data, mark_length(set, data, n), n);
    std::free(data);
    sort_by_time();
    return set;
}

SequenceList *get_lrc_list() { return lrc_list; }

uint16_t *get_lyric_by_time(int t)
{
    if (!lrc_list || lrc_list->count == 0)
        return nullptr;
    // The list is in time order: the line is the last one at or before t
    // (the last of a run of equal times), the next one the first after it.
    int lo = 0, hi = lrc_list->count;  // the first item later than t lies in [lo, hi]
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (item_at(mid)->time > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0) {
        lrc_item_next = nullptr;
        return nullptr;
    }
    const int last = lrc_list->count - 1;
    lrc_item_next = item_at(lo <= last ? lo : last);
    return item_at(lo - 1)->text;
}

uint16_t *get_lyric_by_next_time() { return lrc_item_next ? lrc_item_next->text : nullptr; }

void lrc_list_free()
{
    // Its lines live in the blocks, not in allocations of their own.
    std::free(lrc_list);
    free_item_blocks();
    lrc_list = nullptr;
    lrc_item_next = nullptr;
}
