// Any bytes as the player attributes file: checked, read, and written back.
#include "ap_attr.h"
#include "crc.h"
#include "program.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string board_root;
std::string attr_on_host;

// Runs at exit through atexit; the error_code overload keeps a failed removal from throwing there.
void remove_board()
{
    std::error_code ignored;
    fs::remove_all(board_root, ignored);
}

// Bytes 78 56 34 12 give 0x12345678; widening to uint32_t first keeps a top byte of 0x80 or more
// from shifting into a signed int's sign bit.
int32_t le32_at(const uint8_t *p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The process id keeps parallel fuzzers out of each other's folders.
    const fs::path board = fs::path(FUZZ_WORK_DIR) / ("attr-board." + std::to_string(getpid()));
    fs::create_directories(board / "usr/etc/ap");
    board_root = board.string();
    std::atexit(remove_board);
    setenv("VX31_BOARD", board.c_str(), 1);
    attr_on_host = (board / "usr/etc/ap/ap_attr.ini").string();
    program_select(PROGRAM_TUNOVA_SET);  // writes the record back as read
    crc_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // The inner block closes the stream, so the bytes are flushed before the reads below.
        std::ofstream out(attr_on_host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    if (ap_init_attr() != 0)
        abort();
    // Read as it is, then as the programs do: only after its checksum.
    int got = ReadApAttr(AP_ATTR_FILE);
    // A 19-byte file must not give 20, while a longer one still does.
    if ((got == 20) != (size >= 20))
        abort();
    if (got == 20) {
        const int32_t fields[5] = {le32_at(data), le32_at(data + 4), le32_at(data + 8), le32_at(data + 12),
                                   le32_at(data + 16)};
        if (std::memcmp(fields, ap_attr, sizeof fields) != 0)
            abort();
    }
    // This check deletes a damaged file, so the unchecked read has to come first.
    if (check_crc_file(AP_ATTR_FILE) == 0) {
        // Copied because the re-read below refills ap_attr, which would otherwise be compared with
        // itself.
        ApAttr read = *ap_attr;
        if (WriteApAttr(AP_ATTR_FILE) != 20 || check_crc_file(AP_ATTR_FILE) != 0 ||
            ReadApAttr(AP_ATTR_FILE) != 20 || std::memcmp(&read, ap_attr, sizeof read) != 0)
            abort();
    }
    ap_deinit_attr();
    return 0;
}
