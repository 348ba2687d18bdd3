// The suite's little-endian files as a test writes and expects them: words,
// checksums, sealed files (content followed by its CRC-32, least significant
// byte first), the player's attributes, the kernel files' records and the
// launcher's settings with their checksum file.
#pragma once

#include "test_board.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string le32(uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// The files' CRC-32 of `bytes`, worked out by zlib (its CRC-32 without the
// initial and the final inversion), apart from the code under test.
uint32_t crc_of(const std::string &bytes);

inline std::string sealed(const std::string &content) { return content + le32(crc_of(content)); }

// Each field as a little-endian word.
inline std::string words(const std::vector<int32_t> &fields)
{
    std::string s;
    for (int32_t f : fields)
        s += le32(uint32_t(f));
    return s;
}

// The players' attributes file for the fields vol, effect, eq, playmode and
// reserved (20 bytes sealed into 24).
inline std::string attr_file(const std::vector<int32_t> &fields) { return sealed(words(fields)); }

// The 32-byte record that write_proc_int sends to a kernel file for `digits`.
inline std::string kernel_record(const std::string &digits)
{
    return digits + std::string(32 - digits.size(), '\0');
}

constexpr const char *LAUNCHER_SETTINGS = "/usr/etc/dmenu/dmenu.ini";
constexpr const char *LAUNCHER_SETTINGS_CRC = "/usr/etc/dmenu/crc_tmp.ini";

// The launcher's settings file holding `text`, with its matching checksum
// file.
inline void write_launcher_settings(const TestBoard &board, const std::string &text)
{
    board.write(LAUNCHER_SETTINGS, text);
    board.write(LAUNCHER_SETTINGS_CRC, le32(crc_of(text)));
}
