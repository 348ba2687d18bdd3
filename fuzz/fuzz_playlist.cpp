// Any names as the entries of a music folder: the playable-name filter, the
// listing order (which must be a strict weak order for the sort), and the
// lyrics path of a track path.
#include "lyrics.h"
#include "playlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct Name {
    std::string text;
    bool dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Names are separated by zero bytes; the first byte of each says
    // whether it is a folder.
    std::vector<Name> names;
    const char *p = reinterpret_cast<const char *>(data);
    const char *end = p + size;
    while (p < end) {
        const char *stop = static_cast<const char *>(memchr(p, 0, size_t(end - p)));
        if (!stop)
            stop = end;
        if (stop > p)
            names.push_back({std::string(p + 1, stop), (*p & 1) != 0});
        p = stop + 1;
    }
    for (const Name &n : names) {
        int playable = ap_playable_name(n.text.c_str());
        if (playable != 0 && playable != 1)
            abort();
        if (ap_name_order(n.text.c_str(), n.dir, n.text.c_str(), n.dir) != 0)
            abort();

        // The lyrics path: the track's extension becomes "lrc", within the
        // buffer, or nothing when it does not fit.
        for (size_t room : {size_t(1), n.text.size() + 1, n.text.size() + 4, size_t(AP_PATH_SIZE)}) {
            std::vector<char> lrc(room, 'x');
            int length = get_lrc_file(lrc.data(), n.text.c_str(), room);
            if (length < 0 || size_t(length) >= room || strlen(lrc.data()) != size_t(length))
                abort();
            if (length > 0 && (length < 3 || strcmp(lrc.data() + length - 3, "lrc") != 0))
                abort();
        }
    }
    auto order = [](const Name &a, const Name &b) {
        return sign(ap_name_order(a.text.c_str(), a.dir, b.text.c_str(), b.dir));
    };
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = 0; j < names.size(); ++j) {
            if (order(names[i], names[j]) != -order(names[j], names[i]))
                abort();
            for (size_t k = 0; k < names.size() && names.size() <= 16; ++k)
                if (order(names[i], names[j]) < 0 && order(names[j], names[k]) < 0 &&
                    order(names[i], names[k]) >= 0)
                    abort();
        }
    std::sort(names.begin(), names.end(), [&](const Name &a, const Name &b) { return order(a, b) < 0; });
    for (size_t i = 1; i < names.size(); ++i)
        if (order(names[i - 1], names[i]) > 0)
            abort();
    return 0;
}
