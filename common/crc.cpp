#include "crc.h"

#include "kernel_controls.h"
#include "regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>

uint32_t *pcrc_table = nullptr;

namespace {

constexpr uint32_t POLYNOMIAL = 0xEDB88320u;
constexpr size_t TABLE_BLOCK = 8192;  // bytes of the heap block behind pcrc_table; 1024 used
constexpr size_t BLOCK = 4096;        // read size of the file checks
const char *const DMENU_CRC = "/usr/etc/dmenu/crc_tmp.ini";
// The most that a whole-file check reads; anything longer is not one of the
// suite's files and fails.
constexpr size_t CHECKED_FILE_LIMIT = size_t(16) << 20;

constexpr int SLICES = 16;

// Slicing-by-16: slice 0 is the classic byte table (entry i = CRC of byte i),
// slice k advances a byte that stands k places before the end of a 16-byte
// group. Computed by the compiler once; crc_init copies slice 0 into the heap
// block behind pcrc_table.
struct Slices {
    uint32_t t[SLICES][256];
};

constexpr Slices make_slices()
{
    Slices s{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ POLYNOMIAL : c >> 1;
        s.t[0][i] = c;
    }
    for (int k = 1; k < SLICES; ++k)
        for (int i = 0; i < 256; ++i)
            s.t[k][i] = (s.t[k - 1][i] >> 8) ^ s.t[0][s.t[k - 1][i] & 0xFF];
    return s;
}

constexpr Slices SLICE = make_slices();

constexpr uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One 16-byte step of the slicing loop; a call per step would cost a third.
[[gnu::always_inline]] inline uint32_t step16(uint32_t crc, const unsigned char *p)
{
    const auto &t = SLICE.t;
    uint32_t a = crc ^ le32(p), b = le32(p + 4), c = le32(p + 8), d = le32(p + 12);
    return t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
           t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
           t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
           t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
}

// Long runs are cut into LANES adjacent lanes whose CRCs are computed side by
// side, so that the lookups of one lane need not wait for another's. Since the
// CRC has no inversions it is linear: CRC(s, A B) = CRC(s, A) moved past |B|
// zero bytes, XOR CRC(0, B). LANE_SHIFT moves a register past LANE zeros.
constexpr int LANES = 4;
constexpr size_t LANE = 256;

struct Shift {
    uint32_t t[4][256];
};

constexpr Shift make_lane_shift()
{
    uint32_t basis[32] = {};
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t c = 1u << bit;
        for (size_t i = 0; i < LANE; i += 16)
            c = SLICE.t[15][c & 0xFF] ^ SLICE.t[14][(c >> 8) & 0xFF] ^ SLICE.t[13][(c >> 16) & 0xFF] ^
                SLICE.t[12][c >> 24];
        basis[bit] = c;
    }
    Shift s{};
    for (int j = 0; j < 4; ++j)
        for (int v = 0; v < 256; ++v)
            for (int bit = 0; bit < 8; ++bit)
                if (v >> bit & 1)
                    s.t[j][v] ^= basis[8 * j + bit];
    return s;
}

constexpr Shift LANE_SHIFT = make_lane_shift();

uint32_t past_lane(uint32_t c)
{
    const auto &t = LANE_SHIFT.t;
    return t[0][c & 0xFF] ^ t[1][(c >> 8) & 0xFF] ^ t[2][(c >> 16) & 0xFF] ^ t[3][c >> 24];
}

uint32_t crc_bytes(const uint32_t *table, uint32_t crc, const unsigned char *p, size_t n)
{
    for (; n >= LANES * LANE; n -= LANES * LANE, p += LANES * LANE) {
        uint32_t lane[LANES] = {crc};
        for (size_t i = 0; i < LANE; i += 16)
            for (int k = 0; k < LANES; ++k)
                lane[k] = step16(lane[k], p + k * LANE + i);
        crc = lane[0];
        for (int k = 1; k < LANES; ++k)
            crc = past_lane(crc) ^ lane[k];
    }
    for (; n >= 16; n -= 16, p += 16)
        crc = step16(crc, p);
    for (; n > 0; --n, ++p)
        crc = table[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

void store_le32(unsigned char out[4], uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = (unsigned char)(v >> (8 * i));
}

std::string directory_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int crc_init()
{
    crc_deinit();
    pcrc_table = static_cast<uint32_t *>(malloc(TABLE_BLOCK));
    if (!pcrc_table) {
        puts("crc malloc error!");
        return 0;
    }
    memcpy(pcrc_table, SLICE.t[0], sizeof SLICE.t[0]);
    return 1;
}

void crc_deinit()
{
    free(pcrc_table);
    pcrc_table = nullptr;
}

uint32_t calc_crc32(uint32_t start_crc, const unsigned char *addr, int size)
{
    if (!crc_init())
        return 0;
    if (size <= 0)
        return start_crc;
    return crc_bytes(pcrc_table, start_crc, addr, size_t(size));
}

int check_file_crc(const char *filename)
{
    if (!crc_init())
        return 0;
    int fd = open_regular_file(filename);
    if (fd < 0) {
        puts("CRC file open error!");
        crc_deinit();
        return 0;
    }
    unsigned char *buf = static_cast<unsigned char *>(malloc(BLOCK));
    if (!buf) {
        puts("CRC malloc error!");
        kc_close(fd);
        crc_deinit();
        return 0;
    }
    uint32_t crc = 0;
    size_t total = 0;
    ssize_t got;
    do {
        got = read_up_to(fd, buf, BLOCK);
        if (got > 0)
            crc = calc_crc32(crc, buf, int(got));
        total += got > 0 ? size_t(got) : 0;
    } while (got == ssize_t(BLOCK) && total <= CHECKED_FILE_LIMIT);
    // A short block ends the file; a read error or a file past the bound is
    // no pass.
    bool read_ok = got >= 0 && total <= CHECKED_FILE_LIMIT && pcrc_table;
    free(buf);
    kc_close(fd);
    crc_deinit();
    return read_ok && crc == 0;
}

int check_file_crc_new(const char *filename, const char *filename_crc)
{
    if (!crc_init())
        return 0;
    int result = 0;
    // The data file is held whole, with room for the checksum after it; one
    // too long for that is refused as the memory it would take.
    char *data = nullptr;
    long n = read_regular_file(filename, &data);
    unsigned char *buf = n >= 0 ? static_cast<unsigned char *>(realloc(data, size_t(n) + 4)) : nullptr;
    if (buf)
        data = nullptr;
    int crc_fd = -1;
    unsigned char stored[5];  // a fifth byte tells a checksum file that is too long
    if (n == READ_FILE_NONE) {
        puts("CRC file open error!");
    } else if (!buf) {
        puts("CRC malloc error!");
    } else if ((crc_fd = open_regular_file(filename_crc)) < 0) {
        puts("CRC file open error!");
    } else if (read_up_to(crc_fd, stored, sizeof stored) != 4) {
        puts("CRC size error!");
        kc_close(crc_fd);
        crc_fd = -1;
        kc_unlink(filename_crc);
    } else {
        memcpy(buf + n, stored, 4);
        size_t total = size_t(n) + 4;
        size_t len_z = total / BLOCK;
        size_t len_y = total % BLOCK;
        printf("len_z  = %d len_y = %d\n", int(len_z), int(len_y));
        uint32_t crc = 0;
        for (size_t i = 0; i < len_z; ++i)
            crc = calc_crc32(crc, buf + i * BLOCK, int(BLOCK));
        crc = calc_crc32(crc, buf + len_z * BLOCK, int(len_y));
        result = pcrc_table && crc == 0;
    }
    if (crc_fd >= 0)
        kc_close(crc_fd);
    free(data);
    free(buf);
    crc_deinit();
    return result;
}

int check_crc_file(const char *filename)
{
    int fd = open_regular_file(filename);
    if (fd < 0)
        return -1;
    kc_close(fd);
    if (!check_file_crc(filename)) {
        puts("CRC ERROR!");
        kc_unlink(filename);
        return -1;
    }
    puts("CRC OK!");
    return 0;
}

int dmenu_check_crc_file(const char *filename)
{
    int fd = open_regular_file(filename);
    if (fd < 0)
        return -1;
    kc_close(fd);
    if (!check_file_crc_new(filename, DMENU_CRC)) {
        puts("DMENU CRC ERROR!");
        return -1;
    }
    puts("DMENU CRC OK!");
    return 0;
}

void add_crc_file(const char *filename)
{
    FILE *f = fopen_regular_file(filename, "rb+");
    if (!f)
        return;
    char *content = nullptr;
    long n = read_regular_fd(fileno(f), &content, CHECKED_FILE_LIMIT);
    // Seal only what was read whole: a checksum over half a file would make
    // a damaged file pass.
    if (n >= 0 && crc_init()) {
        unsigned char stored[4];
        store_le32(stored, calc_crc32(0, reinterpret_cast<unsigned char *>(content), int(n)));
        crc_deinit();
        if (fseek(f, 0, SEEK_END) == 0 && kc_fwrite(stored, 1, 4, f) == 4 && kc_fflush(f) == 0)
            kc_fsync(fileno(f));
    }
    free(content);
    fclose(f);
}

int save_sealed_file(const char *filename, const void *content, size_t size)
{
    if (!filename || (!content && size > 0) || size > size_t(INT32_MAX) || !crc_init())
        return -1;
    unsigned char stored[4];
    store_le32(stored, calc_crc32(0, static_cast<const unsigned char *>(content), int(size)));
    crc_deinit();
    return save_replacing_file(filename, content, size, stored, sizeof stored) == 0 ? 0 : -1;
}

int save_replacing_file(const char *filename, const void *content, size_t size, const void *tail, size_t tail_size)
{
    if (!filename || (!content && size > 0) || (!tail && tail_size > 0))
        return -1;
    std::string target = filename;
    std::string temporary = target + ".tmp";
    // The temporary name is fixed, so whatever sits there (left by a power
    // cut, or planted) goes first; the file is then made new, never opened
    // through a link: a link planted there would have had its target
    // overwritten.
    kc_unlink(temporary.c_str());
    int fd = kc_open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    bool written = write_all(fd, content, size) &&
                   write_all(fd, tail, tail_size) && kc_fsync(fd) == 0;
    if (kc_close(fd) != 0 || !written || kc_rename(temporary.c_str(), target.c_str()) != 0) {
        kc_unlink(temporary.c_str());
        return -2;
    }
    // The rename lives in the directory: sync it too, or a power cut may
    // still bring back the old name.
    int dir = kc_open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return -2;
    int synced = kc_fsync(dir);
    kc_close(dir);
    return synced == 0 ? 0 : -2;
}
