// The launcher's settings text and its theme line, as any program of the suite
// reads them. The first byte chooses the program, since some of them report
// every setting.
#include "program.h"
#include "settings.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

ssize_t discard(void *, const char *, size_t n) { return ssize_t(n); }

const ProgramId PROGRAMS[] = {PROGRAM_TUNOVA, PROGRAM_FM_SETTINGS, PROGRAM_VIDSET};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reports go nowhere: at this rate they would only fill the log.
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    program_select(PROGRAMS[data[0] % 3]);
    const char *text = reinterpret_cast<const char *>(data + 1);
    size--;
    sys_parse_settings(text, size);
    if (strnlen(get_sys_background_dir(), 256) > 255 || strnlen(get_sys_sound_dir(), 256) > 255)
        __builtin_trap();
    get_sys_bklight_time();
    SDL_Color *c = get_sys_text_color();
    if (!c || c->unused != 0)
        __builtin_trap();
    int language = sys_parse_language(text, size);
    if (language < LANG_CHINESE || language > LANG_RUSSIAN)
        __builtin_trap();
    return 0;
}
