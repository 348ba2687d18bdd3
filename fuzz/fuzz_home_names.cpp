// Any bytes as a file name in the board home's browser: the line it shows
// holds no control character, is UTF-8 throughout and keeps to its length.
#include "file_list.h"

#include <cstdlib>
#include <string>

namespace {

// The length in characters of valid UTF-8 without control characters, or -1.
long checked_chars(const std::string &s)
{
    long chars = 0;
    for (size_t i = 0; i < s.size(); ++chars) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size() || (len == 1 && (c < 0x20 || c == 0x7F)))
            return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return -1;
        i += len;
    }
    return chars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    size_t max_chars = data[0] % 64;
    std::string name(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string shown = display_name(name, max_chars);
    long chars = checked_chars(shown);
    if (chars < 0 || size_t(chars) > max_chars + 3)
        abort();
    if (name.size() <= max_chars && chars > long(name.size()))
        abort();
    return 0;
}
