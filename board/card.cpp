// The MMC/SD card /dev/mmcblk0: a sparse image file of a fixed size.
//
// State <root>/board/mmcblk0: "size=" in bytes (default 256 MiB), and
// "failat=" an offset whose sector fails every read and write that covers it
// (EIO, nothing moved), for a test. The node's file is the card, made exactly
// `size` bytes on every open (holes read as zeros, as a fresh card's do).
// Writes are refused (EACCES) until the permission switch
// /sys/class/mmc_host/mmc0/device/permission of the board reads 1; a write
// that runs past the card's end stops there (a short write), the next one
// fails with ENOSPC. Every write and sync is a line of <root>/board/mmcblk0.log.
#include "board_device.h"
#include "kernel_controls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

const char *const PERMISSION = "/sys/class/mmc_host/mmc0/device/permission";
constexpr long DEFAULT_SIZE = 256L << 20;

struct Card {
    uint64_t size = 0;
    long long failat = -1;
    std::ofstream log;  // kept open: a copy writes a line per 2 MiB
};

Card &card(BoardFile &f) { return *static_cast<Card *>(f.state.get()); }

void log_line(Card &c, const std::string &line) { c.log << line << '\n' << std::flush; }

// The switch as the kernel reads it on every write.
bool writes_permitted()
{
    char word[2] = {};
    int fd = open(kc_path(PERMISSION).c_str(), O_RDONLY);
    ssize_t n = fd < 0 ? -1 : read(fd, word, sizeof word);
    if (fd >= 0)
        close(fd);
    return n >= 1 && word[0] == '1' && (n == 1 || word[1] == '\n');
}

int card_open(BoardFile &f)
{
    auto c = std::make_shared<Card>();
    long size = board_state_number("mmcblk0", "size", DEFAULT_SIZE);
    c->size = uint64_t(size > 0 ? size : DEFAULT_SIZE);
    c->failat = board_state_number("mmcblk0", "failat", -1);
    if (truncate(f.node.c_str(), off_t(c->size)) != 0)
        return -1;
    board_log("mmcblk0.log", "OPEN");
    c->log.open(board_state_path("mmcblk0.log"), std::ios::app);
    f.state = c;
    return 0;
}

ssize_t card_write(BoardFile &f, const void *buf, size_t len)
{
    Card &c = card(f);
    off_t at = lseek(f.fd, 0, SEEK_CUR);
    std::string line = "WRITE " + std::to_string(at) + " " + std::to_string(len);
    auto refuse = [&](int error, const char *why) {
        log_line(c, line + " -> " + why);
        errno = error;
        return ssize_t(-1);
    };
    if (at < 0)
        return -1;
    if (!writes_permitted())
        return refuse(EACCES, "refused: permission switch not 1");
    if (len == 0) {
        log_line(c, line + " -> 0");
        return 0;
    }
    if (uint64_t(at) >= c.size)
        return refuse(ENOSPC, "refused: at the card's end");
    if (c.failat >= at && uint64_t(c.failat) < uint64_t(at) + len)
        return refuse(EIO, "refused: failing sector");
    size_t n = uint64_t(at) + len > c.size ? size_t(c.size - uint64_t(at)) : len;
    ssize_t done = write(f.fd, buf, n);
    log_line(c, line + " -> " + std::to_string(done));
    return done;
}

ssize_t card_read(BoardFile &f, void *buf, size_t len)
{
    Card &c = card(f);
    off_t at = lseek(f.fd, 0, SEEK_CUR);
    if (at >= 0 && len > 0 && c.failat >= at && uint64_t(c.failat) < uint64_t(at) + len) {
        log_line(c, "READ " + std::to_string(at) + " " + std::to_string(len) + " -> refused: failing sector");
        errno = EIO;
        return -1;
    }
    return read(f.fd, buf, len);
}

int card_fsync(BoardFile &f)
{
    int r = fsync(f.fd);
    log_line(card(f), r == 0 ? "FSYNC" : std::string("FSYNC -> ") + strerror(errno));
    return r;
}

int card_ioctl(BoardFile &f, unsigned long request, void *) { return board_unknown_request(f, request); }

}  // namespace

extern const BoardDevice board_card_device;
const BoardDevice board_card_device = {
    "mmcblk0", "/dev/mmcblk0", card_open, nullptr, card_read, card_write, nullptr, card_ioctl, nullptr, card_fsync,
};
