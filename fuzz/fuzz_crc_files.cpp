// The checksum file layer on arbitrary files: check_file_crc and
// check_file_crc_new against a bitwise CRC of their own, the launcher's
// settings and language read from files against the in-memory parsers, and
// the own files' check, delete and seal.
//
// Input: a flags byte, then (unless the harness seals) the bytes of the
// checksum file, then the data file. Flags: bit 0 the harness writes the
// matching checksum itself, so that the settings parsers are reached; bit 1
// no checksum file at all; bits 2-3 the program; bits 4-6 the length of the
// checksum file taken from the input.
#include "crc.h"
#include "program.h"
#include "settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const DMENU = "/usr/etc/dmenu/dmenu.ini";
const char *const DMENU_CRC = "/usr/etc/dmenu/crc_tmp.ini";
const char *const ATTR = "/usr/etc/ap/ap_attr.ini";
const ProgramId PROGRAMS[] = {PROGRAM_NONE, PROGRAM_TUNOVA, PROGRAM_TUNOVA_SET, PROGRAM_VIDSET};

std::string root;

ssize_t discard(void *, const char *, size_t n) { return ssize_t(n); }

void remove_board()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

uint32_t reference_crc(const std::string &bytes)
{
    uint32_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

std::string le32(uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

void put(const char *device_path, const std::string &bytes)
{
    FILE *f = std::fopen((root + device_path).c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        abort();
}

bool present(const char *device_path)
{
    struct stat st;
    return stat((root + device_path).c_str(), &st) == 0;
}

// What sys_init leaves, to be compared field by field.
struct Settings {
    std::string background, sound;
    int bright, dimmer, volume;
    bool coloured;
    int r, g, b;

    static Settings now()
    {
        const SDL_Color *c = sys_text_color;
        return {get_sys_background_dir(), get_sys_sound_dir(), get_sys_bklight(), sys_bklight_time,
                get_sys_volume(), c != nullptr, c ? c->r : 0, c ? c->g : 0, c ? c->b : 0};
    }
    bool operator==(const Settings &o) const
    {
        return background == o.background && sound == o.sound && bright == o.bright && dimmer == o.dimmer &&
               volume == o.volume && coloured == o.coloured && r == o.r && g == o.g && b == o.b;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    root = std::string(FUZZ_WORK_DIR) + "/crc-board." + std::to_string(getpid());
    for (const char *dir : {"", "/usr", "/usr/etc", "/usr/etc/dmenu", "/usr/etc/ap"})
        mkdir((root + dir).c_str(), 0755);
    std::atexit(remove_board);
    setenv("VX31_BOARD", root.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned flags = input[0];
    const bool seal = flags & 1;
    const bool no_crc_file = flags & 2;
    const ProgramId program = PROGRAMS[(flags >> 2) & 3];
    size_t crc_len = seal ? 0 : (flags >> 4) & 7;
    if (crc_len > size - 1)
        crc_len = size - 1;
    const std::string crc_bytes(reinterpret_cast<const char *>(input) + 1, crc_len);
    const std::string data(reinterpret_cast<const char *>(input) + 1 + crc_len, size - 1 - crc_len);
    const std::string crc_file = seal ? le32(reference_crc(data)) : crc_bytes;
    const auto lay_out = [&] {
        put(DMENU, data);
        if (no_crc_file)
            unlink((root + DMENU_CRC).c_str());
        else
            put(DMENU_CRC, crc_file);
    };

    // The launcher's pair.
    lay_out();
    const bool matches = !no_crc_file && crc_file.size() == 4 && reference_crc(data + crc_file) == 0;
    if (check_file_crc_new(DMENU, DMENU_CRC) != int(matches))
        abort();
    // Only a checksum file of the wrong size goes, never the settings.
    if (!present(DMENU) || present(DMENU_CRC) != (!no_crc_file && crc_file.size() == 4))
        abort();
    lay_out();
    if (dmenu_check_crc_file(DMENU) != (matches ? 0 : -1))
        abort();

    // The settings as sys_init reads them from the files, against the
    // parser on the same bytes.
    lay_out();
    program_select(program);
    sys_init();
    const Settings read = Settings::now();
    program_select(program);
    if (matches || !program_policy().checks_settings)
        sys_parse_settings(data.data(), data.size());
    if (!(read == Settings::now()))
        abort();
    lay_out();
    if (get_sys_language() != (matches ? sys_parse_language(data.data(), data.size()) : LANG_CHINESE))
        abort();

    // An own file with a trailing checksum: checked, deleted when damaged,
    // and valid once sealed.
    const std::string own = seal ? data + le32(reference_crc(data)) : data;
    put(ATTR, own);
    const bool valid = reference_crc(own) == 0;
    if (check_file_crc(ATTR) != int(valid))
        abort();
    if (check_crc_file(ATTR) != (valid ? 0 : -1) || present(ATTR) != valid)
        abort();
    put(ATTR, own);
    add_crc_file(ATTR);
    if (check_file_crc(ATTR) != 1)
        abort();
    return 0;
}
