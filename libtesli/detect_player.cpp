// Character-set detection, the audio player's form: the fallback weighs the
// sample's double-byte pairs between GB18030 and Big5, and Scanner decodes
// the detected text.
#include "tesli/detect.h"

#include "converts_core_internal.h"
#include "detect_core_internal.h"
#include "regular_file.h"
#include "tesli/converts_core.h"

namespace tesli::detect {

namespace {

bool in(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// The player weighs the double-byte pairs: bytes 0x81-0xA0 lead or trail only
// in GB18030; a trail 0x40-0x7E after any other lead counts for Big5, and
// four of them (any one in a short sample) decide for it.
int fallback_charset(const uint8_t *sample, int n)
{
    int big5_count = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t lead = sample[i];
        if (lead < 0x80)
            continue;
        if (in(lead, 0x81, 0xA0))
            return CHAR_SET_GB18030;
        // A lead cut off by the end of the sample tells nothing.
        if (i + 1 == n)
            break;
        const uint8_t trail = sample[++i];
        if (in(trail, 0x81, 0xA0))
            return CHAR_SET_GB18030;
        if (in(trail, 0x40, 0x7E) && (n < 8 || ++big5_count == 4))
            return CHAR_SET_BIG5;
    }
    return CHAR_SET_GB18030;
}

}  // namespace

}  // namespace tesli::detect

using namespace tesli::detect;

int DetectCharSet(const char *file_path)
{
    return file_path ? detect_file(fopen_regular_file(file_path), fallback_charset) : 0;
}

int DetectCharSetOfText(const uint8_t *text, size_t size) { return text ? detect_start(text, size, fallback_charset) : 0; }

int Scanner(int type, const uint8_t *text, int *len)
{
    switch (type) {
    case 0:
        return 1;
    case CHAR_SET_UNICODE:
        *len = 2;
        return text[0] | text[1] << 8;
    case CHAR_SET_UNICODE_BE:
        *len = 2;
        return text[0] << 8 | text[1];
    case CHAR_SET_UTF8: {
        // Utf8ToUnicode only reads, and stops at the first byte that does not
        // continue the sequence.
        uint16_t unicode = 0;
        const int n = Utf8ToUnicode(const_cast<uint8_t *>(text), &unicode);
        if (n == 0)
            return 0xFFFF;
        *len = n;
        return unicode;
    }
    case CHAR_SET_GB18030:
    case CHAR_SET_BIG5: {
        const uint8_t lead = text[0];
        if (lead <= 0x80) {
            *len = 1;
            return lead;
        }
        const bool big5 = type == CHAR_SET_BIG5;
        if (!in(lead, big5 ? 0xA1 : 0x81, 0xFE))
            return 0xFFFF;
        const uint8_t trail = text[1];
        if (!in(trail, 0x40, 0x7E) && !in(trail, big5 ? 0xA1 : 0x80, 0xFE))
            return 0xFFFF;
        *len = 2;
        const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        return big5 ? Big5ToUnicode(code) : Gb18030ToUnicode(code);
    }
    default:
        return 0;
    }
}


// ---- Whole lines ----

namespace {

constexpr int kUndecodable = 0xFFFF;

struct LineScan {
    const uint8_t *p;
    const uint8_t *end;
    uint16_t *line;
    int n;
    int room;
};

// Stores what `next` decodes at the position (it advances the position)
// until a "\n", kUndecodable or a full line, or the end of the bytes.
template <class Next> int scan(LineScan &s, Next next)
{
    // Kept in registers for the loop: the stores into the line could
    // otherwise make the compiler read them again from `s` each time.
    const uint8_t *p = s.p, *const end = s.end;
    uint16_t *const line = s.line;
    const int room = s.room;
    int n = s.n;
    int stop = SCAN_END;
    while (p < end) {
        const int c = next(p);
        if (c == kUndecodable || c == '\n') {
            stop = c == '\n' ? SCAN_NEWLINE : SCAN_UNDECODABLE;
            break;
        }
        line[n++] = static_cast<uint16_t>(c);
        if (n == room) {
            stop = SCAN_FULL;
            break;
        }
    }
    s.p = p;
    s.n = n;
    return stop;
}

// One Scanner call per character: the sets without a loop of their own, and
// the double-byte sets while their table (or its index) is missing.
int scan_each(int type, LineScan &s)
{
    const bool utf16 = type == CHAR_SET_UNICODE || type == CHAR_SET_UNICODE_BE;
    const uint8_t *const end = s.end;
    return scan(s, [=](const uint8_t *&p) {
        int len = 1;
        int c;
        if (utf16 && end - p < 2)
            c = kUndecodable;
        else if (!utf16 && p[0] < 0x80)
            c = p[0];
        else
            c = Scanner(type, p, &len);
        p += len;
        return c;
    });
}

// The byte-oriented sets: ASCII bytes stand for themselves; `multi` decodes
// a character from 0x80 up, advancing the position by its length (one byte
// for an invalid sequence, which it gives as kUndecodable).
template <class Multi> int scan_bytes(LineScan &s, Multi multi)
{
    return scan(s, [multi](const uint8_t *&p) { return *p < 0x80 ? *p++ : multi(p); });
}

// A double-byte set through its table's index, as Scanner and the table's
// lookup answer: a byte up to 0x80 is itself; a lead in [lead_low, 0xFE]
// with a trail in 0x40-0x7E or [trail_low, 0xFE] is a pair, a space outside
// [first, last], and else the index's answer.
int scan_pairs(LineScan &s, const uint16_t *index, uint8_t lead_low, uint8_t trail_low, uint16_t first,
               uint16_t last)
{
    return scan_bytes(s, [=](const uint8_t *&p) -> int {
        const uint8_t lead = p[0];
        if (lead == 0x80) {
            ++p;
            return lead;
        }
        const uint8_t trail = p[1];
        const bool trails = (trail >= 0x40 && trail <= 0x7E) || (trail >= trail_low && trail <= 0xFE);
        if (lead < lead_low || lead == 0xFF || !trails) {
            ++p;
            return kUndecodable;
        }
        p += 2;
        const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        return code < first || code > last ? 0x0020 : index[code];
    });
}

int scan_utf8(LineScan &s)
{
    return scan_bytes(s, [](const uint8_t *&p) -> int {
        uint16_t unicode = 0;
        const int n = tesli::converts::decode_utf8(p, &unicode);
        if (n == 0) {
            ++p;
            return kUndecodable;
        }
        p += n;
        return unicode;
    });
}

}  // namespace

int scan_line(int type, const uint8_t *text, size_t size, uint16_t *line, int room, int *count,
              size_t *used)
{
    using namespace tesli::converts;
    LineScan s{text, text + size, line, 0, room};
    int stop = SCAN_FULL;
    if (room > 0) {
        const CodeTable &gb = gb18030_unicode_tbl, &big5 = big5_unicode_tbl;
        if (type == CHAR_SET_UTF8)
            stop = scan_utf8(s);
        else if (type == CHAR_SET_GB18030 && gb.data && gb.index)
            stop = scan_pairs(s, word_index(gb), 0x81, 0x80, kGb18030First, kGb18030Last);
        else if (type == CHAR_SET_BIG5 && big5.data && big5.index)
            stop = scan_pairs(s, word_index(big5), 0xA1, 0xA1, kBig5First, kBig5Last);
        else
            stop = scan_each(type, s);
    }
    *count = s.n;
    *used = static_cast<size_t>(s.p - text);
    return stop;
}
