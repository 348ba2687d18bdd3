// The kernel-file number readers on arbitrary file contents: read_proc_int
// (the TV-out and headphone files), the battery reading kept open and re-read
// from its start, and leading_int, each against a reference reading of its
// own; then the battery's millivolts, state and gauge split of the value read.
//
// Input: the bytes of the file, written to each control file of a board of
// the target's own under the build.
#include "battery_volume.h"
#include "display_power.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string root;

ssize_t discard(void *, const char *, size_t n) { return ssize_t(n); }

void remove_board()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void put(const char *device_path, const std::string &bytes)
{
    FILE *f = std::fopen((root + device_path).c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        abort();
}

// "%d" over text that ends at its first zero byte: C-locale blanks, a sign,
// decimal digits; no digits give 0, and the value is clamped to an int.
int reference_number(const std::string &text)
{
    size_t i = 0, n = strnlen(text.c_str(), text.size());
    while (i < n && strchr(" \t\n\v\f\r", text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= n || text[i] < '0' || text[i] > '9')
        return 0;
    long long v = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v <= LLONG_MAX / 100)
            v = v * 10 + (text[i] - '0');
    v = negative ? -v : v;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// The first line as a reader of `limit` bytes sees it: up to and with its
// "\n", at most `limit` bytes.
std::string first_line(const std::string &bytes, size_t limit)
{
    std::string head = bytes.substr(0, limit);
    size_t end = head.find('\n');
    return end == std::string::npos ? head : head.substr(0, end + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    root = std::string(FUZZ_WORK_DIR) + "/kernel-board." + std::to_string(getpid());
    for (const char *dir : {"", "/proc", "/proc/jz"})
        mkdir((root + dir).c_str(), 0755);
    std::atexit(remove_board);
    setenv("VX31_BOARD", root.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(input), size);

    if (leading_int(bytes.c_str()) != reference_number(bytes))
        abort();

    // read_proc_int reads one line of at most 8 characters.
    for (const char *path : {"/proc/jz/tvout", "/proc/jz/hp_vx31"}) {
        put(path, bytes);
        bool opened = false;
        if (read_proc_int(path, &opened) != reference_number(first_line(bytes, 8)) || !opened)
            abort();
    }
    if (get_hp_state() != reference_number(first_line(bytes, 8)))
        abort();

    // The battery file is read as a line of at most 126 characters, twice
    // from the same open file: the second reading is the same.
    put("/proc/jz/battery", bytes);
    if (battery_init() != 0)
        abort();
    const int reading = get_bat_val();
    if (reading != reference_number(first_line(bytes, 126)) || get_bat_val() != reading)
        abort();
    battery_deinit();

    const int mv = battery_millivolts(reading);
    if (mv < 250 || mv > 0xFFFF * 4 + 250)
        abort();
    const int state = battery_classify(mv);
    if (state < BAT_STATE_EMPTY || state > BAT_STATE_FULL)
        abort();
    const int split = battery_gauge_split(reading);
    if (split != BAT_GAUGE_CHARGING && (split < 0 || split > BAT_GAUGE_W))
        abort();
    if (split == BAT_GAUGE_CHARGING && reading >= 0)
        abort();
    return 0;
}
