#include "engine_bridge.h"

#include "event_poll.h"
#include "kernel_controls.h"
#include "player_state.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

std::atomic<int> mp_thread_run{0};
std::atomic<int> mp_thread_id{0};
std::atomic<int> mp_exit_flag{0};
std::atomic<int> mp_track_ended{0};
std::atomic<int> mp_engine_gone{0};
FILE *mp_cmd_fifo = nullptr;
FILE *mp_out_pipe = nullptr;
char mp_line_buf[MP_LINE_SIZE];

namespace {

// How long the engine may take to open the FIFO before it counts as not
// started (mplayer needs 110-200 ms on a PC).
constexpr int FIFO_OPEN_TIMEOUT_MS = 3000;
constexpr int FIFO_OPEN_RETRY_MS = 2;
// After "quit" the engine is given QUIT_GRACE_MS to leave, then SIGTERM and
// TERM_GRACE_MS more, then SIGKILL.
constexpr int QUIT_GRACE_MS = 1000;
constexpr int TERM_GRACE_MS = 500;
constexpr useconds_t READER_NAP_US = 10;
// While the player is paused nothing is read. The reader wakes when playing
// resumes (mp_reader_wake), when the engine goes away, and at the latest
// this often.
constexpr int READER_PAUSED_POLL_MS = 1000;

// While the last line read was an exit notice the reader also looks this
// often whether the engine has ended (something it started may keep its
// output open).
constexpr int NOTICE_POLL_MS = 20;

// Main thread only.
pid_t engine_pid = -1;
// The engine the reader watches: set before the reader starts.
pid_t reader_engine_pid = -1;

// The requests of this connection and how far the engine has read the FIFO.
// An answer counts only when a request of its kind was sent and the engine
// has taken it from the FIFO: whatever the engine printed before (a track's
// tags, say) is not an answer. mpSendCmd (main and timer thread, serialised)
// writes these; the reader reads them, in the opposite order.
enum RequestKind { REQUEST_LENGTH, REQUEST_POSITION, REQUEST_KINDS };
const char *const request_lines[REQUEST_KINDS] = {"get_time_length", "get_time_pos"};
const char *const answer_prefixes[REQUEST_KINDS] = {"ANS_LENGTH", "ANS_TIME_POSITION"};
std::atomic<long> fifo_written{0};  // bytes written to the FIFO
// Sends begun and sends whose requests are noted: the engine may read, and
// answer, a request before mpSendCmd has noted it, so the reader measures
// only while no send is between the two.
std::atomic<unsigned> sends_begun{0};
std::atomic<unsigned> sends_noted{0};
std::atomic<long> request_end[REQUEST_KINDS];   // FIFO offset after the last request of a kind
std::atomic<long> requests_sent[REQUEST_KINDS];

}  // namespace

void mp_reset_requests()
{
    fifo_written = 0;
    for (int k = 0; k < REQUEST_KINDS; ++k) {
        request_end[k] = 0;
        requests_sent[k] = 0;
    }
}

namespace {

// Notes the requests among the lines of a command written whole at FIFO
// offset `base`.
void note_requests(const char *cmd, long base, long written)
{
    int sent[REQUEST_KINDS] = {};
    for (const char *line = cmd; *line;) {
        const char *end = strchr(line, '\n');
        size_t len = end ? size_t(end - line) : strlen(line);
        for (int k = 0; k < REQUEST_KINDS; ++k) {
            if (len == strlen(request_lines[k]) && strncmp(line, request_lines[k], len) == 0) {
                request_end[k] = base + long(line - cmd + len);
                ++sent[k];
            }
        }
        line += end ? len + 1 : len;
    }
    fifo_written = base + written;
    for (int k = 0; k < REQUEST_KINDS; ++k)
        requests_sent[k] += sent[k];
}

// The kind of answer `line` is, or -1.
int answer_kind(const char *line)
{
    for (int k = 0; k < REQUEST_KINDS; ++k)
        if (output_has_prefix(answer_prefixes[k], line))
            return k;
    return -1;
}

// How many bytes of the FIFO (`fifo_fd`, its write side) the engine has read
// by now, or -1. A measure taken while a send was under way is taken again:
// the send is a write of a few bytes, so the wait is short; one that does
// not end (an engine that reads nothing) gives -1 after about 100 ms.
long fifo_bytes_taken(int fifo_fd)
{
    if (fifo_fd < 0)
        return -1;
    for (int tries = 0; tries < 200; ++tries) {
        // Valid when every send begun by the end was noted at the start.
        unsigned noted = sends_noted;
        long written = fifo_written;  // before the count of unread bytes: never too high
        int unread = 0;
        if (ioctl(fifo_fd, FIONREAD, &unread) != 0)
            return -1;
        if (sends_begun == noted)
            return written - unread;
        struct timespec pause = {0, 500000};
        nanosleep(&pause, nullptr);
    }
    return -1;
}

pthread_t reader;
bool reader_started = false;

// A byte here wakes the reader to look at the flags again (mpClose, a
// resume); made once.
int reader_wake_pipe[2] = {-1, -1};

bool make_reader_wake_pipe()
{
    return reader_wake_pipe[0] >= 0 || pipe2(reader_wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void drain_reader_wake_pipe()
{
    char buf[16];
    while (read(reader_wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// True once `pid` has ended within `ms`; it is left unreaped, so that its
// pid (and process group) stays its own meanwhile.
bool ended_within(pid_t pid, int ms)
{
    long deadline = now_ms() + ms;
    for (;;) {
        siginfo_t info = {};
        int r = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((r == 0 && info.si_pid == pid) || (r < 0 && errno != EINTR))
            return true;
        if (now_ms() >= deadline)
            return false;
        usleep(2000);
    }
}

void signal_group(pid_t leader, int sig)
{
    if (kill(-leader, sig) != 0)
        kill(leader, sig);
}

// Waits for the engine to end, asking it harder as time goes by, ends what
// it left running in its group and reaps it.
void reap_engine(pid_t pid, int grace_ms)
{
    if (!ended_within(pid, grace_ms)) {
        signal_group(pid, SIGTERM);
        if (!ended_within(pid, TERM_GRACE_MS))
            signal_group(pid, SIGKILL);
    }
    signal_group(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Opens the write side of the FIFO once the engine has opened its read side,
// while watching that the engine is still there. -1 when it went away, did
// not open it in time, or the path is not our own FIFO.
int open_fifo_for(pid_t pid, const std::string &fifo)
{
    long deadline = now_ms() + FIFO_OPEN_TIMEOUT_MS;
    int fd;
    for (;;) {
        fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            break;
        if (errno != ENXIO && errno != EINTR)
            return -1;
        if (ended_within(pid, 0) || now_ms() >= deadline)
            return -1;
        usleep(FIFO_OPEN_RETRY_MS * 1000);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// The value at `offset` of an answer line, truncated toward zero and limited
// to 0..MP_MAX_SECONDS; 0 when the line is too short or the number does not
// fit an int.
int answer_value(const char *line, size_t offset)
{
    if (strnlen(line, offset) < offset)
        return 0;
    float v = static_cast<float>(strtod(line + offset, nullptr));
    if (!(v > static_cast<float>(INT_MIN) && v < static_cast<float>(INT_MAX)))
        return 0;
    int seconds = static_cast<int>(v);
    return seconds < 0 ? 0 : seconds > MP_MAX_SECONDS ? MP_MAX_SECONDS : seconds;
}

void close_out_pipe()
{
    if (mp_out_pipe) {
        fclose(mp_out_pipe);
        mp_out_pipe = nullptr;
    }
}

// The engine's output, read in pieces. The reader sleeps until output comes
// or it is woken (mpClose, a resume).
struct EngineOutput {
    EngineOutput(int out_fd, int cmd_fd) : fd(out_fd), fifo_fd(cmd_fd) {}

    int fd;
    int fifo_fd;  // the command FIFO's write side, or -1
    char in[4096];
    size_t pos = 0;
    size_t len = 0;
    // The reads so far, and what the engine had read of the FIFO right after
    // this read of `in` and right after the one before.
    long reads = 0;
    long taken_after = -1;
    long taken_after_last = -1;

    // 1 bytes ready, 0 the engine closed its output, -1 nothing yet (woken,
    // interrupted, or `timeout_ms` passed).
    int fill(int timeout_ms)
    {
        if (pos < len)
            return 1;
        pollfd p[2] = {{fd, POLLIN, 0}, {reader_wake_pipe[0], POLLIN, 0}};
        int r = poll(p, 2, timeout_ms);
        if (r == 0)
            return -1;
        if (r < 0)
            return errno == EINTR ? -1 : 0;
        if (p[1].revents & POLLIN)
            drain_reader_wake_pipe();
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            return -1;
        ssize_t got = read(fd, in, sizeof in);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return -1;
        if (got <= 0)
            return 0;
        ++reads;
        taken_after_last = taken_after;
        taken_after = fifo_bytes_taken(fifo_fd);
        pos = 0;
        len = static_cast<size_t>(got);
        return 1;
    }

    // While paused: sleeps a little or until woken; true when the engine
    // has closed its output meanwhile (a track may end, or the engine die,
    // before the player counts as playing).
    bool closed_while_paused() const
    {
        pollfd p[2] = {{fd, 0, 0}, {reader_wake_pipe[0], POLLIN, 0}};
        if (poll(p, 2, READER_PAUSED_POLL_MS) <= 0)
            return false;
        if (p[1].revents & POLLIN)
            drain_reader_wake_pipe();
        return (p[0].revents & (POLLHUP | POLLERR)) != 0;
    }
};

}  // namespace

int output_has_prefix(const char *prefix, const char *line)
{
    size_t n = strlen(prefix);
    return strnlen(line, n) == n && strncasecmp(line, prefix, n) == 0;
}

void catchOutput(const char *line)
{
    if (output_has_prefix("ANS_TIME_POSITION", line))
        report_time_pos(answer_value(line, 18));
    else if (output_has_prefix("ANS_LENGTH", line))
        time_length = answer_value(line, 11);
}

// A line of an answer's kind counts only once the engine has read the latest
// request of that kind from the FIFO: a line read while it had not was
// printed before. When the engine took the request between the read before
// and this one, what was read may also hold lines printed before it took
// it (the reader fell behind): the last answer line of this read is the
// answer then, the engine's own being printed after everything else it
// printed before. Otherwise the first answer line after is. A reader that
// falls far behind (a loaded machine) may still take a tag's line printed
// before the engine took the request; taken before the engine said it plays,
// such an answer is replaced by the first of its kind after that.
void EngineLines::take(const char *piece, bool line_start, const PieceSource &from)
{
    notice = line_start && output_has_prefix("Exiting...", piece);
    if (notice || !line_start)
        return;
    if (output_has_prefix("Starting playback...", piece)) {
        playing = true;
        return;
    }
    int kind = answer_kind(piece);
    if (kind < 0)
        return;
    long sent = requests_sent[kind];
    long end = request_end[kind];
    if (from.taken_after < end)
        return;
    bool mixed = from.taken_after_last < end;
    if (mixed && answered_in_read[kind] == from.read) {
        catchOutput(piece);  // a later line of the same read: the answer
        return;
    }
    if (sent <= answered[kind]) {
        if (provisional[kind] && playing) {
            catchOutput(piece);
            provisional[kind] = false;
        }
        return;
    }
    catchOutput(piece);
    ++answered[kind];
    answered_in_read[kind] = from.read;
    provisional[kind] = !playing;
}

// `arg` is the engine's output stream; the thread reads it through its own
// copy, and mpClose joins the thread before it closes the stream (and the
// FIFO, whose write side the answers are checked against).
void *mp_reader_thread(void *arg)
{
    // Signals are for the main thread, whose wait they end.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    EngineOutput out{fileno(static_cast<FILE *>(arg)), mp_cmd_fifo ? fileno(mp_cmd_fifo) : -1};
    EngineLines lines;
    EngineLines::PieceSource piece_from;  // where the current piece's first byte was read
    const pid_t pid = reader_engine_pid;
    size_t n = 0;            // characters of the current piece in mp_line_buf
    bool line_start = true;  // the current piece begins a line
    bool closed = false;     // the engine closed its output, or ended
    bool gone = false;       // ... and its last lines are read whatever the state
    while (mp_thread_run) {
        if (!gone && n == 0 && !getIsPlaying()) {
            gone = out.closed_while_paused();
            continue;
        }
        int r = out.fill(lines.notice ? NOTICE_POLL_MS : -1);
        if (r < 0 && lines.notice && n == 0 && pid > 0 && ended_within(pid, 0)) {
            closed = true;  // the engine is gone, whoever keeps its output open
            break;
        }
        if (r < 0 || (!gone && r > 0 && n == 0 && !getIsPlaying()))
            continue;  // nothing yet, or paused meanwhile: the line waits
        if (r == 0 && n == 0) {
            closed = true;
            break;
        }
        if (n == 0)
            piece_from = {out.reads, out.taken_after_last, out.taken_after};
        while (out.pos < out.len && n < MP_LINE_SIZE - 1) {
            char c = out.in[out.pos++];
            mp_line_buf[n++] = c;
            if (c == '\n')
                break;
        }
        bool whole = mp_line_buf[n - 1] == '\n';
        if (r != 0 && !whole && n < MP_LINE_SIZE - 1)
            continue;  // the rest of the line is still to come
        mp_line_buf[n] = '\0';
        // Whatever comes after mpClose cleared the flag answers its own quit.
        if (!mp_thread_run)
            break;
        lines.take(mp_line_buf, line_start, piece_from);
        line_start = whole;
        n = 0;
        if (r == 0) {
            closed = true;
            break;
        }
        usleep(READER_NAP_US);
    }
    // The track has ended when the engine's last line was its exit notice; a
    // notice with more output after it was text the engine printed (a tag).
    // An engine that goes without its notice died. Either way the player is
    // told at once (mpClose, which clears the flags, has not begun while
    // mp_thread_run is 1).
    if (closed && mp_thread_run) {
        if (lines.notice) {
            // In this order: once the player sees the track's end, the exit
            // flag that keeps mpClose from sending quit is already set.
            mp_exit_flag = 1;
            mp_track_ended = 1;
        } else {
            mp_engine_gone = 1;
        }
        event_poll_wake();
    }
    mp_thread_id = 0;
    return nullptr;
}

int mpOpen(const char *track)
{
    static bool sigpipe_ignored = false;
    if (!sigpipe_ignored) {
        // Commands written after the engine has gone fail with EPIPE instead.
        signal(SIGPIPE, SIG_IGN);
        sigpipe_ignored = true;
    }
    if (mp_out_pipe || mp_cmd_fifo || reader_started)
        mpClose();
    if (!make_reader_wake_pipe()) {
        puts("create pp file failed!");
        return 0;
    }

    // A fresh FIFO that only we can write; mkfifo fails rather than reuse
    // anything another user planted at the path after the unlink.
    std::string fifo = kc_path(MP_CMD_FIFO);
    kc_unlink(MP_CMD_FIFO);
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        printf("create fifo %s failed!\n", MP_CMD_FIFO);
        return 0;
    }

    std::string track_path = kc_path(track ? track : "");
    std::string input = "file=" + fifo;
    const char *const argv[] = {"mplayer", "-slave", track_path.c_str(), "-vo", "null", "-quiet", "-input",
                                input.c_str(), nullptr};
    int out_fd = -1;
    engine_pid = kc_spawn(argv, &out_fd);
    if (engine_pid < 0) {
        puts("create pp file failed!");
        kc_unlink(MP_CMD_FIFO);
        return 0;
    }
    mp_out_pipe = fdopen(out_fd, "r");
    if (!mp_out_pipe)
        close(out_fd);

    int fifo_fd = mp_out_pipe ? open_fifo_for(engine_pid, fifo) : -1;
    if (fifo_fd >= 0) {
        mp_cmd_fifo = fdopen(fifo_fd, "w");
        if (!mp_cmd_fifo)
            close(fifo_fd);
    }
    if (!mp_cmd_fifo) {
        puts("create pp file failed!");
        if (engine_pid > 0)
            reap_engine(engine_pid, 0);
        engine_pid = -1;
        close_out_pipe();
        kc_unlink(MP_CMD_FIFO);
        return 0;
    }
    // Unbuffered: every command is one write, whole or not at all (they are
    // shorter than PIPE_BUF). The FIFO stays non-blocking so that an engine
    // that stops reading costs commands, never the player.
    setvbuf(mp_cmd_fifo, nullptr, _IONBF, 0);

    mp_reset_requests();
    reader_engine_pid = engine_pid;
    mp_thread_run = 1;
    mp_thread_id = 1;
    if (pthread_create(&reader, nullptr, mp_reader_thread, mp_out_pipe) != 0) {
        mp_thread_run = 0;
        mp_thread_id = 0;
        mpClose();
        return 0;
    }
    reader_started = true;
    return 1;
}

void mp_reader_wake()
{
    if (reader_wake_pipe[1] >= 0)
        (void)!write(reader_wake_pipe[1], "", 1);
}

int mpSendCmd(const char *cmd)
{
    if (!mp_cmd_fifo || !cmd)
        return 0;
    long base = fifo_written;
    size_t len = strlen(cmd);
    ++sends_begun;
    size_t written = fwrite(cmd, 1, len, mp_cmd_fifo);
    clearerr(mp_cmd_fifo);
    if (written == len)
        note_requests(cmd, base, long(written));
    else
        fifo_written = base + long(written);
    ++sends_noted;
    return static_cast<int>(written);
}

int mpClose()
{
    // Cleared first: the engine's answer to our own quit must never be taken
    // for the end of the track.
    mp_thread_run = 0;
    bool leaving = mp_exit_flag.exchange(0) != 0;
    if (!leaving && mp_cmd_fifo)
        mpSendCmd("quit\n");
    if (reader_started) {
        mp_reader_wake();  // it sees mp_thread_run cleared
        pthread_join(reader, nullptr);
        reader_started = false;
        drain_reader_wake_pipe();
    }
    // A track that ended while we were closing leaves no flag behind, and
    // the next connection starts without this one's answers.
    mp_exit_flag = 0;
    mp_track_ended = 0;
    mp_engine_gone = 0;
    cur_time_pos = 0;
    time_length = 0;
    if (mp_cmd_fifo) {
        fclose(mp_cmd_fifo);
        mp_cmd_fifo = nullptr;
    }
    if (engine_pid > 0)
        reap_engine(engine_pid, QUIT_GRACE_MS);
    engine_pid = -1;
    close_out_pipe();
    return -1;
}
