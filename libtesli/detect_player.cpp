// Character-set detection, the audio player's form: the fallback weighs the
// sample's double-byte pairs between GB18030 and Big5, and Scanner decodes
// the detected text.
#include "tesli/detect.h"

#include "detect_internal.h"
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

