// NAND flash partitions /dev/mtdN, behaving as a chip.
//
// Geometry and the chip's tables are the state file <root>/board/mtdN:
//   size=, erasesize=, writesize=, oobsize=   bytes (defaults: 8 MiB, 128 KiB, 2048, 64)
//   bad=       offsets of the bad erase blocks, comma-separated
//   fail=      offsets of pages whose next write fails (each is taken off when it
//              fails; an offset listed twice fails the next two writes)
//   refuse=    names of requests answered with EIO (MEMGETBADBLOCK, MEMERASE, ...)
//   useecc=, eccbytes=, oobfree=, eccpos=   the OOB layout of MEMGETOOBSEL/MEMSETOOBSEL
// The node's file is the data, <root>/board/mtdN.oob the OOB bytes of every
// page, <root>/board/mtdN.written one byte per page (1 once programmed).
// Erased data and OOB read 0xFF; a page is programmed once between erases,
// erases cover whole blocks, and a bad block takes no writes. Every request
// is a line of <root>/board/mtd.log.
#include "board_device.h"
#include "kernel_controls.h"
#include "kernel_records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t MTD_NANDFLASH = 4;
constexpr uint32_t MTD_CAP_NANDFLASH = 0x400;

struct Chip {
    std::string name;  // "mtd2": the state file
    uint64_t size = 0;
    uint32_t erasesize = 0, writesize = 0, oobsize = 0;
    std::set<uint64_t> bad;            // the tables, read at open and written back on change
    std::multiset<uint64_t> failing;
    std::string refuse;
    std::ofstream log;  // kept open: a write logs a line per page
    int oob_fd = -1, written_fd = -1;
    ~Chip()
    {
        if (oob_fd >= 0)
            close(oob_fd);
        if (written_fd >= 0)
            close(written_fd);
    }
    uint64_t pages() const { return size / writesize; }
};

Chip &chip(BoardFile &f) { return *static_cast<Chip *>(f.state.get()); }

void log_line(Chip &c, const std::string &line)
{
    if (c.log.is_open())
        c.log << c.name << ' ' << line << '\n' << std::flush;
    else
        board_log("mtd.log", c.name + " " + line);
}

std::string hex(uint64_t v)
{
    char s[24];
    snprintf(s, sizeof s, "0x%llx", static_cast<unsigned long long>(v));
    return s;
}

std::vector<uint64_t> number_list(const std::string &text)
{
    std::vector<uint64_t> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(strtoull(item.c_str(), nullptr, 0));
    return out;
}

template <class Set> std::string list_text(const Set &values)
{
    std::string out;
    for (uint64_t v : values)
        out += (out.empty() ? "" : ",") + hex(v);
    return out;
}

template <class Set> Set state_set(const Chip &c, const char *key)
{
    std::vector<uint64_t> v = number_list(board_state_get(c.name, key));
    return {v.begin(), v.end()};
}

bool refused(const Chip &c, const char *request)
{
    return ("," + c.refuse + ",").find(std::string(",") + request + ",") != std::string::npos;
}

int fail(Chip &c, const std::string &line, int error)
{
    log_line(c, line + " -> " + strerror(error));
    errno = error;
    return -1;
}

// Makes `path` at least `size` bytes, the new part 0xFF (erased).
bool extend_erased(const std::string &path, uint64_t size)
{
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    std::vector<unsigned char> ff(1 << 16, 0xFF);
    for (uint64_t at = ok ? uint64_t(st.st_size) : size; ok && at < size;) {
        size_t n = size_t(std::min<uint64_t>(ff.size(), size - at));
        ok = pwrite(fd, ff.data(), n, off_t(at)) == ssize_t(n);
        at += n;
    }
    return close(fd) == 0 && ok;
}

bool extend_zero(const std::string &path, uint64_t size)
{
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && (uint64_t(st.st_size) >= size || ftruncate(fd, off_t(size)) == 0);
    return close(fd) == 0 && ok;
}

int nand_open(BoardFile &f)
{
    auto c = std::make_shared<Chip>();
    c->name = "mtd" + std::to_string(f.unit);
    auto number = [&](const char *key, long fallback) {
        long v = board_state_number(c->name, key, fallback);
        return v > 0 ? uint64_t(v) : uint64_t(fallback);
    };
    c->size = number("size", 8 << 20);
    c->erasesize = uint32_t(number("erasesize", 128 << 10));
    c->writesize = uint32_t(number("writesize", 2048));
    c->oobsize = uint32_t(number("oobsize", 64));
    if (c->erasesize % c->writesize || c->size % c->erasesize || c->oobsize > 256 || c->writesize > 65536)
        return fail(*c, "OPEN geometry not a chip's", EINVAL);
    std::string oob = board_state_path(c->name + ".oob"), written = board_state_path(c->name + ".written");
    mkdir(board_state_path("").c_str(), 0755);
    if (!extend_erased(f.node, c->size) || !extend_erased(oob, c->pages() * c->oobsize) ||
        !extend_zero(written, c->pages()))
        return fail(*c, "OPEN", errno ? errno : EIO);
    c->bad = state_set<std::set<uint64_t>>(*c, "bad");
    c->failing = state_set<std::multiset<uint64_t>>(*c, "fail");
    c->refuse = board_state_get(c->name, "refuse");
    c->log.open(board_state_path("mtd.log"), std::ios::app);
    c->oob_fd = open(oob.c_str(), O_RDWR);
    c->written_fd = open(written.c_str(), O_RDWR);
    if (c->oob_fd < 0 || c->written_fd < 0)
        return fail(*c, "OPEN", errno);
    f.state = c;
    return 0;
}

uint64_t block_of(const Chip &c, uint64_t offset) { return offset - offset % c.erasesize; }

bool page_written(const Chip &c, uint64_t page)
{
    char b = 0;
    return pread(c.written_fd, &b, 1, off_t(page)) == 1 && b != 0;
}

// Programs one page: its data from `data`, `ooblength` OOB bytes from the
// start of the page's OOB area, the rest of the OOB left as it is.
int program_page(BoardFile &f, uint64_t start, const unsigned char *data, const unsigned char *oob,
                 uint32_t ooblength, const std::string &line)
{
    Chip &c = chip(f);
    if (start % c.writesize || start >= c.size || ooblength > c.oobsize)
        return fail(c, line, EINVAL);
    if (c.bad.count(block_of(c, start)))
        return fail(c, line + " bad block", EIO);
    uint64_t page = start / c.writesize;
    if (page_written(c, page))
        return fail(c, line + " page not erased", EIO);
    const char one = 1;
    auto failing = c.failing.find(start);
    if (failing != c.failing.end()) {
        c.failing.erase(failing);
        board_state_set(c.name, "fail", list_text(c.failing));
        // A failed program leaves the page spoilt until the next erase.
        pwrite(c.written_fd, &one, 1, off_t(page));
        return fail(c, line + " injected failure", EIO);
    }
    if (pwrite(f.fd, data, c.writesize, off_t(start)) != ssize_t(c.writesize) ||
        (ooblength && pwrite(c.oob_fd, oob, ooblength, off_t(page * c.oobsize)) != ssize_t(ooblength)) ||
        pwrite(c.written_fd, &one, 1, off_t(page)) != 1)
        return fail(c, line, errno ? errno : EIO);
    log_line(c, line);
    return 0;
}

int erase(BoardFile &f, const erase_info_user &e)
{
    Chip &c = chip(f);
    std::string line = "MEMERASE " + hex(e.start) + " " + hex(e.length);
    if (refused(c, "MEMERASE"))
        return fail(c, line + " refused", EIO);
    if (e.length == 0 || e.start % c.erasesize || e.length % c.erasesize || e.start >= c.size ||
        e.length > c.size - e.start)
        return fail(c, line, EINVAL);
    for (uint64_t b = e.start; b < e.start + e.length; b += c.erasesize)
        if (c.bad.count(b))
            return fail(c, line + " bad block", EIO);
    std::vector<unsigned char> ff(c.erasesize, 0xFF);
    std::vector<char> zero(c.erasesize / c.writesize, 0);
    uint32_t pages = c.erasesize / c.writesize;
    for (uint64_t b = e.start; b < e.start + e.length; b += c.erasesize) {
        uint64_t first = b / c.writesize;
        if (pwrite(f.fd, ff.data(), c.erasesize, off_t(b)) != ssize_t(c.erasesize) ||
            pwrite(c.oob_fd, ff.data(), size_t(pages) * c.oobsize, off_t(first * c.oobsize)) !=
                ssize_t(size_t(pages) * c.oobsize) ||
            pwrite(c.written_fd, zero.data(), pages, off_t(first)) != ssize_t(pages))
            return fail(c, line, errno ? errno : EIO);
    }
    log_line(c, line);
    return 0;
}

void get_oobsel(const Chip &c, nand_oobinfo &o)
{
    memset(&o, 0, sizeof o);
    o.useecc = uint32_t(board_state_number(c.name, "useecc", 0));
    o.eccbytes = uint32_t(board_state_number(c.name, "eccbytes", 0));
    std::vector<uint64_t> free_list = number_list(board_state_get(c.name, "oobfree"));
    std::vector<uint64_t> pos = number_list(board_state_get(c.name, "eccpos"));
    for (size_t i = 0; i < free_list.size() && i < 16; ++i)
        o.oobfree[i] = uint32_t(free_list[i]);
    for (size_t i = 0; i < pos.size() && i < 104; ++i)
        o.eccpos[i] = uint32_t(pos[i]);
}

// The table as a list without its trailing zeros.
template <size_t N> std::string table_text(const uint32_t (&t)[N])
{
    size_t n = N;
    while (n > 0 && t[n - 1] == 0)
        --n;
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += (i ? "," : "") + std::to_string(t[i]);
    return out;
}

void set_oobsel(const Chip &c, const nand_oobinfo &o)
{
    board_state_set(c.name, "useecc", std::to_string(o.useecc));
    board_state_set(c.name, "eccbytes", std::to_string(o.eccbytes));
    board_state_set(c.name, "oobfree", table_text(o.oobfree));
    board_state_set(c.name, "eccpos", table_text(o.eccpos));
}

int nand_ioctl(BoardFile &f, unsigned long request, void *arg)
{
    Chip &c = chip(f);
    switch (request) {
    case MEMGETINFO: {
        if (refused(c, "MEMGETINFO"))
            return fail(c, "MEMGETINFO refused", EIO);
        mtd_info_user &m = *static_cast<mtd_info_user *>(arg);
        memset(&m, 0, sizeof m);
        m.type = MTD_NANDFLASH;
        m.flags = MTD_CAP_NANDFLASH;
        m.size = c.size;
        m.erasesize = c.erasesize;
        m.writesize = c.writesize;
        m.oobsize = c.oobsize;
        log_line(c, "MEMGETINFO");
        return 0;
    }
    case MEMERASE:
        return erase(f, *static_cast<const erase_info_user *>(arg));
    case MEMGETOOBSEL:
        if (refused(c, "MEMGETOOBSEL"))
            return fail(c, "MEMGETOOBSEL refused", EIO);
        get_oobsel(c, *static_cast<nand_oobinfo *>(arg));
        log_line(c, "MEMGETOOBSEL");
        return 0;
    case MEMSETOOBSEL: {
        const nand_oobinfo &o = *static_cast<const nand_oobinfo *>(arg);
        std::string line = "MEMSETOOBSEL useecc=" + std::to_string(o.useecc) + " eccbytes=" + std::to_string(o.eccbytes);
        if (refused(c, "MEMSETOOBSEL"))
            return fail(c, line + " refused", EIO);
        set_oobsel(c, o);
        log_line(c, line);
        return 0;
    }
    case MEMGETBADBLOCK: {
        uint64_t at = *static_cast<const loff_mtd_t *>(arg);
        std::string line = "MEMGETBADBLOCK " + hex(at);
        if (refused(c, "MEMGETBADBLOCK"))
            return fail(c, line + " refused", EIO);
        if (at >= c.size)
            return fail(c, line, EINVAL);
        int bad = c.bad.count(block_of(c, at)) ? 1 : 0;
        log_line(c, line + " -> " + std::to_string(bad));
        return bad;
    }
    case MEMSETBADBLOCK: {
        uint64_t at = *static_cast<const loff_mtd_t *>(arg);
        std::string line = "MEMSETBADBLOCK " + hex(at);
        if (refused(c, "MEMSETBADBLOCK"))
            return fail(c, line + " refused", EIO);
        if (at >= c.size)
            return fail(c, line, EINVAL);
        c.bad.insert(block_of(c, at));
        board_state_set(c.name, "bad", list_text(c.bad));
        log_line(c, line);
        return 0;
    }
    case MEMWRITEPAGE: {
        // The driver writes one whole page and reports the data bytes
        // written in datlength (0 when it fails).
        mtd_page_buf &p = *static_cast<mtd_page_buf *>(arg);
        std::string line = "MEMWRITEPAGE " + hex(p.start) + " oob " + std::to_string(p.ooblength);
        uint32_t ooblength = p.ooblength;
        p.datlength = 0;
        if (!p.datptr || (ooblength && !p.oobptr))
            return fail(c, line, EFAULT);
        if (program_page(f, p.start, p.datptr, p.oobptr, ooblength, line) != 0)
            return -1;
        p.datlength = c.writesize;
        return 0;
    }
    default:
        return board_unknown_request(f, request);
    }
}

// Plain writes program whole pages from the file position, as the MTD
// character device does; the OOB bytes stay erased.
ssize_t nand_write(BoardFile &f, const void *buf, size_t len)
{
    Chip &c = chip(f);
    off_t at = lseek(f.fd, 0, SEEK_CUR);
    std::string line = "WRITE " + hex(uint64_t(at)) + " " + std::to_string(len);
    if (at < 0 || len % c.writesize)
        return fail(c, line, EINVAL);
    const unsigned char *data = static_cast<const unsigned char *>(buf);
    for (size_t done = 0; done < len; done += c.writesize)
        if (program_page(f, uint64_t(at) + done, data + done, nullptr, 0, line) != 0)
            return -1;
    lseek(f.fd, at + off_t(len), SEEK_SET);
    return ssize_t(len);
}

}  // namespace

extern const BoardDevice board_nand_device;
const BoardDevice board_nand_device = {
    "mtd", "/dev/mtd%u", nand_open, nullptr, nullptr, nand_write, nullptr, nand_ioctl, nullptr, nullptr,
};
