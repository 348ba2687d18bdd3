#include "crc.h"

#include "kernel_controls.h"
#include "regular_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <zlib.h>

uint32_t *pcrc_table = nullptr;

namespace {

constexpr uint32_t POLYNOMIAL = 0xEDB88320u;
constexpr size_t TABLE_BLOCK = 8192;  // bytes of the heap block behind pcrc_table; 1024 used
constexpr size_t BLOCK = 4096;        // read size of the file checks
const char *const DMENU_CRC = "/usr/etc/dmenu/crc_tmp.ini";

// Entry i of the byte table is the CRC of byte i.
constexpr uint32_t table_entry(uint32_t i)
{
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit)
        c = (c & 1) ? (c >> 1) ^ POLYNOMIAL : c >> 1;
    return c;
}
static_assert(table_entry(1) == 0x77073096u && table_entry(128) == POLYNOMIAL);

// zlib's crc32 is the same CRC with the register inverted on the way in and
// out; undoing both gives ours at zlib's speed (its code is linked in
// statically, see CMakeLists.txt).
uint32_t crc_bytes(uint32_t crc, const unsigned char *p, size_t n)
{
    while (n > 0) {
        uInt part = n > 0x40000000u ? 0x40000000u : uInt(n);
        crc = ~uint32_t(crc32(~uLong(crc) & 0xFFFFFFFFu, p, part));
        p += part;
        n -= part;
    }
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

// Each save writes a file of its own beside the target, "<target>.tmp.<pid>.<n>",
// so that two saves of one file at the same moment (two programs, two
// threads) never take each other's: made new (O_EXCL), never through a link,
// and a name already taken (left by a power cut, or planted) is passed over,
// not removed.
int create_temporary(const std::string &target, std::string *name)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
        int fd = kc_open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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
    for (uint32_t i = 0; i < 256; ++i)
        pcrc_table[i] = table_entry(i);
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
    return crc_bytes(start_crc, addr, size_t(size));
}

namespace {

// The CRC of everything `read_block` delivers, block by block until a short
// one; false after a read error. Any length: only one block is held.
template <class Read> bool crc_of_stream(uint32_t *crc, Read read_block)
{
    unsigned char *buf = static_cast<unsigned char *>(malloc(BLOCK));
    if (!buf) {
        puts("CRC malloc error!");
        return false;
    }
    uint32_t c = 0;
    ssize_t got;
    do {
        got = read_block(buf);
        if (got > 0)
            c = crc_bytes(c, buf, size_t(got));
    } while (got == ssize_t(BLOCK));
    free(buf);
    *crc = c;
    return got >= 0;
}

// True when the file open at `fd` passes its trailing checksum, read from
// where it stands to its end; its first bytes, up to `size`, are copied to
// `head` on the way, their count in *got.
bool sealed_fd(int fd, unsigned char *head, size_t size, size_t *got)
{
    *got = 0;
    // A short block ends the file; a read error is no pass.
    uint32_t crc = 1;
    bool read_ok = crc_of_stream(&crc, [&](unsigned char *buf) {
        ssize_t n = read_up_to(fd, buf, BLOCK);
        if (n > 0 && *got < size) {
            size_t take = size - *got < size_t(n) ? size - *got : size_t(n);
            memcpy(head + *got, buf, take);
            *got += take;
        }
        return n;
    });
    return read_ok && crc == 0;
}

}  // namespace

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
    size_t got = 0;
    bool sealed = sealed_fd(fd, nullptr, 0, &got);
    kc_close(fd);
    crc_deinit();
    return sealed;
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
    size_t got = 0;
    return check_crc_file_head(filename, nullptr, 0, &got);
}

int check_crc_file_head(const char *filename, void *head, size_t size, size_t *got)
{
    *got = 0;
    int fd = open_regular_file(filename);
    if (fd < 0)
        return -1;
    size_t kept = 0;
    bool sealed = sealed_fd(fd, static_cast<unsigned char *>(head), size, &kept);
    kc_close(fd);
    if (!sealed) {
        puts("CRC ERROR!");
        kc_unlink(filename);
        return -1;
    }
    puts("CRC OK!");
    *got = kept;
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
    // Seal only what was read whole: a checksum over half a file would make
    // a damaged file pass.
    uint32_t crc = 0;
    if (crc_init() && crc_of_stream(&crc, [f](unsigned char *buf) {
            size_t got = fread(buf, 1, BLOCK, f);
            return ferror(f) ? ssize_t(-1) : ssize_t(got);
        })) {
        unsigned char stored[4];
        store_le32(stored, crc);
        if (fseek(f, 0, SEEK_END) == 0 && kc_fwrite(stored, 1, 4, f) == 4 && kc_fflush(f) == 0)
            kc_fsync(fileno(f));
    }
    crc_deinit();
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
    std::string temporary;
    int fd = create_temporary(target, &temporary);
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
