// Every string converter on arbitrary bytes. The text is copied up to its
// first zero byte into a heap block of exactly that size plus the zero, and
// the destination is a heap block of exactly dest_len units, so that the
// sanitizers catch a read past the zero byte or a write past dest_len.
#include "tesli/converts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#ifdef TESLI_PLAYER_FORM
#include "program.h"
#endif

namespace {

struct Converter {
    int (*convert)(uint8_t *, uint16_t *, int);
    bool plus_one;
};

int utf8_counting(uint8_t *src, uint16_t *dest, int dest_len)
{
    int errors = -1;
    const int result = utf8_to_unicode2(src, dest, dest_len, &errors);
    if (errors < 0)
        abort();
    return result;
}

const Converter kConverters[] = {
#ifdef TESLI_PLAYER_FORM
    {big5_to_unicode, false},
#else
    {big5_to_unicode, true},
    {ksc_to_unicode, true},
    {str_Cp949_to_unicode, true},
    {str_Cp932_to_unicode, true},
    {str_koi8r_to_unicode, true},
    {str_windows_1251_to_unicode, true},
    {str_iso_8859_1_to_unicode, true},
    {str_iso_8859_2_to_unicode, true},
    {str_iso_8859_5_to_unicode, true},
    {str_iso_8859_6_to_unicode, true},
    {str_iso_8859_7_to_unicode, true},
    {str_iso_8859_8_to_unicode, true},
    {str_iso_8859_9_to_unicode, true},
    {str_iso_8859_11_to_unicode, true},
    {str_iso_8859_15_to_unicode, true},
    {str_Windows_1258_to_unicode, true},
    {local_to_unicode, false},
#endif
    {str_Big5ToUnicode, true},
    {str_gb18030_to_unicode, true},
    {gb18030_to_unicode, false},
    {utf8_to_unicode, false},
    {utf8_counting, true},
};

// The converters' messages (one per byte for ISO-8859-15) go nowhere.
ssize_t discard(void *, const char *, size_t size) { return static_cast<ssize_t>(size); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    // The tables are found relative to the working directory; the fuzzer's
    // own relative paths need it back afterwards.
    char *cwd = getcwd(nullptr, 0);
#ifdef TESLI_PLAYER_FORM
    program_select(PROGRAM_TUNOVA_SET);
    if (!cwd || chdir(PLAYER_TABLE_PARENT) != 0 || convert_init() != 1)
        abort();
#else
    if (!cwd || chdir(TESLI_READER_DIR "/bin") != 0 || convert_init(0xF9F) != 1)
        abort();
#endif
    if (chdir(cwd) != 0)
        abort();
    std::free(cwd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses dest_len, from -2 up.
    const int dest_len = static_cast<int>(data[0]) - 2;
    const uint8_t *text = data + 1;
    const size_t text_len = strnlen(reinterpret_cast<const char *>(text), size - 1);

    for (const Converter &c : kConverters) {
        std::vector<uint8_t> src(text, text + text_len);
        src.push_back(0);
        // With no room the destination is null, so that any write shows.
        std::vector<uint16_t> dest(dest_len > 0 ? dest_len : 0);
        uint16_t *out = dest_len > 0 ? dest.data() : nullptr;
        const int result = c.convert(src.data(), out, dest_len);
        const int count = c.plus_one ? result - 1 : result;
        const int room = dest_len > 0 ? dest_len : 0;
        if (count < 0 || count > room)
            abort();
        if (count < room && dest[count] != 0)
            abort();
        for (int i = 0; i < count; ++i)
            if (dest[i] == 0)
                abort();
    }
    return 0;
}
