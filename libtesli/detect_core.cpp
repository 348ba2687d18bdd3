// Character-set detection, the part both forms share: a byte-order mark
// decides at once, then a sample of the file's first bytes is tested for
// UTF-8, then each form's fallback rule guesses.
#include "detect_core_internal.h"

#include "tesli/converts_core.h"
#include "tesli/detect_core.h"

namespace tesli::detect {

namespace {

constexpr int kHeadBytes = 3;
constexpr int kSampleBytes = 128;
// The UTF-8 walk starts no character in the sample's last three bytes, so a
// character it starts always lies whole inside the bytes read.
constexpr int kUntestedTail = 3;

int byte_order_mark(const uint8_t *head, size_t n)
{
    if (head[0] == 0xFF && head[1] == 0xFE)
        return CHAR_SET_UNICODE;
    if (head[0] == 0xFE && head[1] == 0xFF)
        return CHAR_SET_UNICODE_BE;
    if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        return CHAR_SET_UTF8;
    return 0;
}

// UTF-8 when the window decodes up to its end or to a zero character and held
// at least one character of two or three bytes.
bool is_utf8(uint8_t *sample, int n)
{
    const int window = n - kUntestedTail;
    int multi_byte_count = 0;
    for (int consumed = 0; consumed < window;) {
        uint16_t unicode = 0;
        const int len = Utf8ToUnicode(sample + consumed, &unicode);
        if (len == 0)
            return false;
        if (unicode == 0)
            break;
        if (len > 1)
            ++multi_byte_count;
        consumed += len;
    }
    return multi_byte_count > 0;
}

}  // namespace

int detect_start(const uint8_t *start, size_t size, Fallback fallback)
{
    if (size == 0)
        return 0;
    if (size == 1)
        return CHAR_SET_GB18030;
    if (const int mark = byte_order_mark(start, size < size_t(kHeadBytes) ? size : size_t(kHeadBytes)))
        return mark;
    uint8_t sample[kSampleBytes];
    const int n = size < sizeof sample ? int(size) : int(sizeof sample);
    for (int i = 0; i < n; ++i)
        sample[i] = start[i];
    return is_utf8(sample, n) ? CHAR_SET_UTF8 : fallback(sample, n);
}

int detect_file(FILE *file, Fallback fallback)
{
    if (!file)
        return 0;
    uint8_t sample[kSampleBytes];
    const int set = detect_start(sample, std::fread(sample, 1, sizeof sample, file), fallback);
    std::fclose(file);
    return set;
}

}  // namespace tesli::detect
