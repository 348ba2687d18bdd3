#pragma once

#include <cstdio>
#include <string>

// Redirects one of the process's output descriptors into a file under the
// build (GoogleTest's own capture would use the host's /tmp).
class OutputCapture {
public:
    explicit OutputCapture(int fd);
    ~OutputCapture();
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;
    // Ends the capture and returns what was written.
    std::string finish();

private:
    int fd_;
    int saved_;
    std::string path_;
};

template <class Fn> std::string captured_stdout(Fn fn)
{
    OutputCapture capture(1);
    fn();
    return capture.finish();
}

template <class Fn> std::string captured_stderr(Fn fn)
{
    OutputCapture capture(2);
    fn();
    return capture.finish();
}

#include <sys/wait.h>
#include <unistd.h>

// Runs `fn` in a child process; its exit status, 0 when `fn` returns, -1 when
// the child was killed. (GoogleTest's death tests keep files in the host's
// /tmp.)
template <class Fn> int exit_status_of(Fn fn)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        fn();
        fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
