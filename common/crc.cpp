#include "crc.h"

#include "kernel_controls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

uint32_t *pcrc_table = nullptr;

namespace {

constexpr uint32_t POLYNOMIAL = 0xEDB88320u;
constexpr size_t TABLE_BLOCK = 8192;  // bytes of the heap block behind pcrc_table
constexpr size_t BLOCK = 4096;        // read size of the file checks
const char *const DMENU_CRC = "/usr/etc/dmenu/crc_tmp.ini";

// Slicing-by-8: slice 0 is the classic byte table (entry i = CRC of byte i),
// slice k advances a byte that stands k places before the end of an 8-byte
// group. The eight slices fill the 8192-byte block exactly.
struct Slices {
    uint32_t t[8][256];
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
    for (int k = 1; k < 8; ++k)
        for (int i = 0; i < 256; ++i)
            s.t[k][i] = (s.t[k - 1][i] >> 8) ^ s.t[0][s.t[k - 1][i] & 0xFF];
    return s;
}

// Computed by the compiler once; crc_init copies it into the heap block.
constexpr Slices SLICES = make_slices();
static_assert(sizeof SLICES == TABLE_BLOCK, "the slices fill the table block");

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t crc_bytes(const uint32_t (*t)[256], uint32_t crc, const unsigned char *p, size_t n)
{
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo = crc ^ le32(p);
        uint32_t hi = le32(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n > 0; --n, ++p)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

long file_size(FILE *f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    long n = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0)
        return -1;
    return n;
}

bool write_all(int fd, const unsigned char *p, size_t n)
{
    while (n > 0) {
        ssize_t w = kc_write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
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
    memcpy(pcrc_table, SLICES.t, TABLE_BLOCK);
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
    return crc_bytes(reinterpret_cast<const uint32_t(*)[256]>(pcrc_table), start_crc, addr, size_t(size));
}

int check_file_crc(const char *filename)
{
    if (!crc_init())
        return 0;
    FILE *f = kc_fopen(filename, "rb");
    if (!f) {
        puts("CRC file open error!");
        crc_deinit();
        return 0;
    }
    unsigned char *buf = static_cast<unsigned char *>(malloc(BLOCK));
    if (!buf) {
        puts("CRC malloc error!");
        fclose(f);
        crc_deinit();
        return 0;
    }
    uint32_t crc = 0;
    size_t got;
    do {
        got = fread(buf, 1, BLOCK, f);
        crc = calc_crc32(crc, buf, int(got));
    } while (got == BLOCK);
    // A short block ends the file or a read error; only the first is a pass.
    bool read_ok = !ferror(f) && pcrc_table;
    free(buf);
    fclose(f);
    crc_deinit();
    return read_ok && crc == 0;
}

int check_file_crc_new(const char *filename, const char *filename_crc)
{
    if (!crc_init())
        return 0;
    int result = 0;
    unsigned char *buf = nullptr;
    FILE *crc_file = nullptr;
    FILE *f = kc_fopen(filename, "rb");
    long n = f ? file_size(f) : -1;
    if (n < 0) {
        puts("CRC file open error!");
    } else if (!(buf = static_cast<unsigned char *>(calloc(size_t(n) + 4, 1)))) {
        puts("CRC malloc error!");
    } else if (fread(buf, 1, size_t(n), f) != size_t(n)) {
        // The data file could not be read whole: it cannot match.
    } else if (!(crc_file = kc_fopen(filename_crc, "rb"))) {
        puts("CRC file open error!");
    } else if (file_size(crc_file) != 4) {
        puts("CRC size error!");
        fclose(crc_file);
        crc_file = nullptr;
        kc_unlink(filename_crc);
    } else if (fread(buf + n, 1, 4, crc_file) == 4) {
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
    if (crc_file)
        fclose(crc_file);
    if (f)
        fclose(f);
    free(buf);
    crc_deinit();
    return result;
}

int check_crc_file(const char *filename)
{
    FILE *f = kc_fopen(filename, "rb");
    if (!f)
        return -1;
    fclose(f);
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
    FILE *f = kc_fopen(filename, "rb");
    if (!f)
        return -1;
    fclose(f);
    if (!check_file_crc_new(filename, DMENU_CRC)) {
        puts("DMENU CRC ERROR!");
        return -1;
    }
    puts("DMENU CRC OK!");
    return 0;
}

void add_crc_file(const char *filename)
{
    FILE *f = kc_fopen(filename, "rb+");
    if (!f)
        return;
    long n = file_size(f);
    unsigned char *content = n < 0 ? nullptr : static_cast<unsigned char *>(malloc(size_t(n) + 1));
    // Seal only what was read whole: a checksum over half a file would make
    // a damaged file pass.
    if (content && fread(content, 1, size_t(n), f) == size_t(n) && crc_init()) {
        unsigned char stored[4];
        store_le32(stored, calc_crc32(0, content, int(n)));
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

    std::string target = filename;
    std::string temporary = target + ".tmp";
    int fd = kc_open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return -1;
    bool written = write_all(fd, static_cast<const unsigned char *>(content), size) &&
                   write_all(fd, stored, sizeof stored) && kc_fsync(fd) == 0;
    if (kc_close(fd) != 0 || !written || kc_rename(temporary.c_str(), target.c_str()) != 0) {
        kc_unlink(temporary.c_str());
        return -1;
    }
    // The rename lives in the directory: sync it too, or a power cut may
    // still bring back the old name.
    int dir = kc_open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return -1;
    int synced = kc_fsync(dir);
    kc_close(dir);
    return synced == 0 ? 0 : -1;
}
