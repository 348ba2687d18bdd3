// The one implementation of kc_spawn, included by both sides of the kernel
// controls. They differ only in the standard input they hand the child and in
// its environment.
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kc_spawn_detail {

// Child side, between fork and exec: async-signal-safe calls only.

inline bool put_fd(int from, int to)
{
    if (from == to)
        return fcntl(to, F_SETFD, 0) == 0;  // keep it across exec
    return dup2(from, to) == to;
}

inline void close_range_of(unsigned first, unsigned last)
{
    if (first > last)
        return;
#ifdef SYS_close_range
    if (syscall(SYS_close_range, first, last, 0U) == 0)
        return;
#endif
    struct rlimit lim;
    unsigned top = 65536;
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < top)
        top = static_cast<unsigned>(lim.rlim_cur);
    for (unsigned fd = first; fd <= last && fd < top; ++fd)
        close(static_cast<int>(fd));
}

// Every descriptor above standard error but `keep` is closed, so that the
// child holds none of the parent's files (the command FIFO of an earlier
// track, say). `keep` is close-on-exec itself.
inline void close_all_but(int keep)
{
    close_range_of(3, static_cast<unsigned>(keep) - 1);
    close_range_of(static_cast<unsigned>(keep) + 1, ~0U);
}

[[noreturn]] inline void fail_child(int report_fd)
{
    int e = errno;
    (void)!write(report_fd, &e, sizeof e);
    _exit(127);
}

[[noreturn]] inline void run_child(const char *const argv[], int stdin_fd, int stdout_fd, int report_fd,
                                   char **env, pid_t parent)
{
    // The child dies with the thread that started it and leads a process
    // group of its own, which is ended whole when it is reaped.
    setpgid(0, 0);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(127);  // the parent is gone already
    // The parent ignores SIGPIPE and its threads may block signals; the
    // program starts with the defaults.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The report pipe must not be taken for standard input or output.
    if (report_fd <= 2) {
        int moved = fcntl(report_fd, F_DUPFD_CLOEXEC, 3);
        if (moved < 0)
            _exit(127);
        report_fd = moved;
    }
    if (!put_fd(stdin_fd, 0) || !put_fd(stdout_fd, 1))
        fail_child(report_fd);
    close_all_but(report_fd);
    if (env)
        environ = env;
    execvp(argv[0], const_cast<char *const *>(argv));
    fail_child(report_fd);
}

inline void close_pair(int fds[2])
{
    close(fds[0]);
    close(fds[1]);
}

}  // namespace kc_spawn_detail

// Starts argv[0] from PATH with `stdin_fd` as its standard input and a new
// pipe as its standard output; `env`, when not null, replaces its environment.
// The caller keeps `stdin_fd` (opened close-on-exec) and closes it. A program
// that cannot be run is reaped here and reported as -1 with errno set.
inline pid_t kc_spawn_with(const char *const argv[], int *stdout_fd, int stdin_fd, char **env)
{
    using namespace kc_spawn_detail;
    int out[2];
    int report[2];
    if (!argv || !argv[0] || !stdout_fd || stdin_fd < 0) {
        errno = EINVAL;
        return -1;
    }
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(report, O_CLOEXEC) != 0) {
        close_pair(out);
        return -1;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        int e = errno;
        close_pair(out);
        close_pair(report);
        errno = e;
        return -1;
    }
    if (pid == 0)
        run_child(argv, stdin_fd, out[1], report[1], env, parent);
    setpgid(pid, pid);  // as the child does: whichever comes first
    close(out[1]);
    close(report[1]);
    int child_errno = 0;
    ssize_t got;
    do
        got = read(report[0], &child_errno, sizeof child_errno);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        close(out[0]);
        errno = child_errno;
        return -1;
    }
    *stdout_fd = out[0];
    return pid;
}
