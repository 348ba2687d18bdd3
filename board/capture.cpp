// The OSS capture device /dev/dsp. Its state is <root>/board/dsp:
//   source=/board/mic.raw   the sound a read delivers, a path on the board:
//                           16-bit little-endian stereo at 44100 Hz (a WAV
//                           file's 44-byte header is skipped), looped; silence
//                           when the file is missing or empty
//   speed=1                 pace: reads block until the sound they return would
//                           have been captured, `speed` times the real rate;
//                           0 delivers at once
//   buffer=65536            the bytes the driver keeps for a reader that is
//                           late (paced reads only): when the sound captured
//                           and not yet read outgrows it, the oldest is
//                           overwritten and lost, an overrun, logged; the
//                           next read goes on from the oldest byte kept.
//                           0: an endless buffer, nothing is ever lost
//   fail_after=N            the first read after N bytes of one open fails
//                           (EIO); a read that would cross N stops at N
//   formats=8,16            the sample formats the driver takes (AFMT_U8,
//                           AFMT_S16_LE); another request is answered with 16
//   channels=2              the most channels it has (1 or 2)
//   host_command=...        where set, reads come from this shell command's
//                           standard output instead of the file (the host's own
//                           microphone, e.g. "arecord -q -t raw -f S16_LE -c 2
//                           -r 44100"), paced by it; the command is stopped at
//                           close, and its end is the end of the sound (a read
//                           gives 0). Without it, or when no shell can start,
//                           the file.
// Every request and its answer, every close and every injected failure is a
// line of <root>/board/dsp.log.
#include "board_device.h"
#include "kernel_controls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int AFMT_U8 = 8;
constexpr size_t WAV_HEADER = 44;
constexpr long DEFAULT_BUFFER = 65536;  // 16 fragments of 4096 bytes
constexpr int RATES[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};

struct Capture {
    // The driver's start values until a program asks for others.
    int format = AFMT_U8;
    int channels = 1;
    int rate = 8000;
    std::string source;  // the source file's content, without a WAV header
    size_t position = 0;  // next byte of the source
    unsigned long long delivered = 0;  // bytes handed to the reader
    unsigned long long dropped = 0;    // bytes lost to overruns
    bool started = false;
    Clock::time_point start;
    double speed = 1.0;
    unsigned long long buffer = DEFAULT_BUFFER;  // 0: endless
    long long fail_after = -1;
    pid_t command = -1;  // the host command's pid, its output in `pipe_fd`
    int pipe_fd = -1;

    int frame_bytes() const { return channels * (format == AFMT_U8 ? 1 : 2); }
    int bytes_per_second() const { return rate * frame_bytes(); }
};

void log_line(const std::string &line) { board_log("dsp.log", line); }

bool is_wav(const std::string &s)
{
    return s.size() >= WAV_HEADER && s.compare(0, 4, "RIFF") == 0 && s.compare(8, 4, "WAVE") == 0 &&
           s.compare(36, 4, "data") == 0;
}

std::string read_source(const std::string &device_path)
{
    std::string bytes;
    int fd = open(kc_path(device_path.c_str()).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char block[65536];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0)
        bytes.append(block, size_t(n));
    close(fd);
    return is_wav(bytes) ? bytes.substr(WAV_HEADER) : bytes;
}

// Starts the host command with its standard output on a pipe.
bool start_command(Capture &c, const std::string &command)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    int failed = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
        close(fds[0]);
        return false;
    }
    c.command = pid;
    c.pipe_fd = fds[0];
    return true;
}

void stop_command(Capture &c)
{
    if (c.pipe_fd >= 0)
        close(c.pipe_fd);
    if (c.command > 0) {
        kill(c.command, SIGTERM);
        waitpid(c.command, nullptr, 0);
    }
    c.pipe_fd = -1;
    c.command = -1;
}

Capture &capture_of(BoardFile &f) { return *static_cast<Capture *>(f.state.get()); }

int dsp_open(BoardFile &f)
{
    auto c = std::make_shared<Capture>();
    std::string speed = board_state_get("dsp", "speed", "1");
    c->speed = std::max(0.0, strtod(speed.c_str(), nullptr));
    c->fail_after = board_state_number("dsp", "fail_after", -1);
    c->buffer = (unsigned long long)std::max(0L, board_state_number("dsp", "buffer", DEFAULT_BUFFER));
    std::string command = board_state_get("dsp", "host_command");
    if (command.empty() || !start_command(*c, command))
        c->source = read_source(board_state_get("dsp", "source", "/board/mic.raw"));
    log_line(c->command > 0 ? "OPEN host command" : "OPEN");
    f.state = c;
    return 0;
}

void dsp_close(BoardFile &f)
{
    Capture &c = capture_of(f);
    stop_command(c);
    log_line("CLOSE after " + std::to_string(c.delivered) + " bytes");
}

// Fills `len` bytes from the looped source (silence without one).
void fill_from_source(Capture &c, char *buf, size_t len)
{
    if (c.source.empty()) {
        memset(buf, 0, len);
        return;
    }
    while (len > 0) {
        size_t n = std::min(len, c.source.size() - c.position);
        memcpy(buf, c.source.data() + c.position, n);
        buf += n;
        len -= n;
        c.position = (c.position + n) % c.source.size();
    }
}

// A reader that came late finds the buffer overrun: what did not fit is
// gone, in whole frames, and the sound goes on from the oldest byte kept.
void drop_overrun(Capture &c)
{
    std::chrono::duration<double> since = Clock::now() - c.start;
    const unsigned long long frame = (unsigned long long)c.frame_bytes();
    unsigned long long captured = (unsigned long long)(since.count() * c.bytes_per_second() * c.speed);
    unsigned long long kept = c.delivered + c.dropped + c.buffer;
    if (captured <= kept)
        return;
    unsigned long long lost = (captured - kept) / frame * frame;
    if (lost == 0)
        return;
    log_line("OVERRUN " + std::to_string(lost) + " bytes dropped after " + std::to_string(c.delivered) + " bytes");
    c.dropped += lost;
    if (!c.source.empty())
        c.position = size_t((c.position + lost) % c.source.size());
}

ssize_t dsp_read(BoardFile &f, void *buf, size_t len)
{
    Capture &c = capture_of(f);
    if ((f.flags & O_ACCMODE) == O_WRONLY) {
        errno = EBADF;
        return -1;
    }
    if (c.fail_after >= 0) {
        unsigned long long left = c.delivered < (unsigned long long)c.fail_after ? c.fail_after - c.delivered : 0;
        if (left == 0) {
            log_line("READ failed after " + std::to_string(c.delivered) + " bytes");
            errno = EIO;
            return -1;
        }
        len = size_t(std::min<unsigned long long>(len, left));
    }
    if (c.pipe_fd >= 0) {
        ssize_t n = read(c.pipe_fd, buf, len);
        if (n > 0)
            c.delivered += (unsigned long long)n;
        return n;
    }
    if (!c.started) {
        c.started = true;
        c.start = Clock::now();
    }
    if (c.speed > 0 && c.buffer > 0)
        drop_overrun(c);
    fill_from_source(c, static_cast<char *>(buf), len);
    c.delivered += len;
    // Blocks until the samples handed out would have been captured.
    if (c.speed > 0) {
        double seconds = double(c.delivered + c.dropped) / (c.bytes_per_second() * c.speed);
        std::this_thread::sleep_until(c.start + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(seconds)));
    }
    return ssize_t(len);
}

// Playback is not emulated: what is written is dropped.
ssize_t dsp_write(BoardFile &, const void *, size_t len) { return ssize_t(len); }

bool listed(const std::string &list, int value)
{
    size_t i = 0;
    while (i <= list.size()) {
        size_t end = list.find(',', i);
        if (end == std::string::npos)
            end = list.size();
        if (atoi(list.substr(i, end - i).c_str()) == value)
            return true;
        i = end + 1;
    }
    return false;
}

int nearest_rate(int asked)
{
    int best = RATES[0];
    for (int r : RATES)
        if (std::abs(r - asked) < std::abs(best - asked))
            best = r;
    return best;
}

int dsp_ioctl(BoardFile &f, unsigned long request, void *arg)
{
    Capture &c = capture_of(f);
    int *value = static_cast<int *>(arg);
    if (request != SNDCTL_DSP_SETFMT && request != SNDCTL_DSP_CHANNELS && request != SNDCTL_DSP_SPEED)
        return board_unknown_request(f, request);
    if (!value) {
        errno = EFAULT;
        return -1;
    }
    int asked = *value;
    const char *name = "";
    if (request == SNDCTL_DSP_SETFMT) {
        name = "SETFMT";
        // 0 asks for the format in use; one the driver lacks is answered
        // with the one it keeps.
        if (asked != 0 && listed(board_state_get("dsp", "formats", "8,16"), asked))
            c.format = asked;
        *value = c.format;
    } else if (request == SNDCTL_DSP_CHANNELS) {
        name = "CHANNELS";
        int most = board_state_number("dsp", "channels", 2) == 1 ? 1 : 2;
        if (asked < 1) {
            log_line("CHANNELS " + std::to_string(asked) + " refused");
            errno = EINVAL;
            return -1;
        }
        c.channels = std::min(asked, most);
        *value = c.channels;
    } else {
        name = "SPEED";
        if (asked <= 0) {
            log_line("SPEED " + std::to_string(asked) + " refused");
            errno = EINVAL;
            return -1;
        }
        c.rate = nearest_rate(asked);
        *value = c.rate;
    }
    log_line(std::string(name) + " " + std::to_string(asked) + " -> " + std::to_string(*value));
    return 0;
}

}  // namespace

extern const BoardDevice board_capture_device;
const BoardDevice board_capture_device = {
    "dsp", "/dev/dsp", dsp_open, dsp_close, dsp_read, dsp_write, nullptr, dsp_ioctl, nullptr, nullptr,
};
