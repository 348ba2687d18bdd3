/*
 * Plants FIFOs, folders and links on a test board and limits how long a test may block on them. A
 * SpecialFile clears its path, plants one kind and, for the held kinds, keeps a descriptor open
 * until its destructor removes everything. A ReadDeadline arms a timer whose signal handler ends
 * the process unless the object is destroyed first.
 */
#include "special_files.h"

#include <csignal>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

const char *special_name(Special kind)
{
    switch (kind) {
    case Special::fifo: return "FIFO";
    case Special::held_fifo: return "FIFO held open by a writer";
    case Special::directory: return "directory";
    case Special::link_to_held_fifo: return "link to a FIFO held open by a writer";
    }
    return "?";
}

SpecialFile::SpecialFile(const TestBoard &board, const std::string &device_path, Special kind,
                         const std::string &waiting)
    : planted_(board.path(device_path))
{
    fs::create_directories(fs::path(planted_).parent_path());
    std::error_code ignored;
    fs::remove_all(planted_, ignored);
    // The plain FIFO and the folder return early, so fifo_ stays empty and writer_ stays -1, which
    // the destructor checks.
    switch (kind) {
    case Special::fifo:
        EXPECT_EQ(mkfifo(planted_.c_str(), 0644), 0) << planted_;
        return;
    case Special::directory:
        fs::create_directories(planted_ + "/inside");
        return;
    case Special::held_fifo:
        fifo_ = planted_;
        break;
    case Special::link_to_held_fifo:
        static int links = 0;
        // The process id and the counter keep names apart between processes and between objects of
        // one process.
        fifo_ = board.path("/board/endless." + std::to_string(getpid()) + "." + std::to_string(links++));
        fs::create_symlink(fifo_, planted_);
        break;
    }
    EXPECT_EQ(mkfifo(fifo_.c_str(), 0644), 0) << fifo_;
    // Opened for reading and writing, so that open() does not wait for a
    // reader; the test keeps the write side, so a reader never sees the end.
    writer_ = open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(writer_, 0) << fifo_;
    // As much as the pipe holds; a reader that takes it waits for more.
    if (writer_ >= 0 && !waiting.empty()) {
        EXPECT_GT(write(writer_, waiting.data(), waiting.size()), 0);
    }
}

SpecialFile::~SpecialFile()
{
    if (writer_ >= 0)
        close(writer_);
    std::error_code ignored;
    // remove_all takes a link itself, not its target, so the FIFO behind it needs the removal
    // below.
    fs::remove_all(planted_, ignored);
    if (!fifo_.empty())
        fs::remove(fifo_, ignored);
}

namespace {

constexpr const char DEADLINE_MESSAGE[] = "A wait that must end did not end in time\n";

void deadline_passed(int)
{
    // Only async-signal-safe calls are used here, since the signal may interrupt any code.
    ssize_t ignored = write(2, DEADLINE_MESSAGE, sizeof DEADLINE_MESSAGE - 1);
    (void)ignored;
    _exit(124);
}

}  // namespace

ReadDeadline::ReadDeadline(unsigned seconds)
{
    const int signal_number = SIGRTMIN + 3;
    struct sigaction action = {};
    action.sa_handler = deadline_passed;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    struct sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = signal_number;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0)
        return;
    struct itimerspec when = {};
    // The interval stays zero, so the timer fires once; zero seconds would leave it disarmed.
    when.it_value.tv_sec = time_t(seconds);
    armed_ = timer_settime(timer_, 0, &when, nullptr) == 0;
}

ReadDeadline::~ReadDeadline()
{
    if (armed_)
        timer_delete(timer_);
}
