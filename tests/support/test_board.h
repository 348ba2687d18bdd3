// A fresh, minimal virtual board for one test, named by VX31_BOARD while the
// test runs.
#pragma once

#include <string>

class TestBoard {
public:
    TestBoard();
    ~TestBoard();
    TestBoard(const TestBoard &) = delete;
    TestBoard &operator=(const TestBoard &) = delete;

    const std::string &root() const { return root_; }
    // <root> + device path.
    std::string path(const std::string &device_path) const { return root_ + device_path; }

    void write(const std::string &device_path, const std::string &bytes) const;
    std::string read(const std::string &device_path) const;
    bool exists(const std::string &device_path) const;
    void remove(const std::string &device_path) const;

private:
    std::string root_;
};

// What a piece of code printed on standard output or standard error while
// `fn` ran.
template <class Fn> std::string captured_stdout(Fn fn);
template <class Fn> std::string captured_stderr(Fn fn);

#include "test_board_inl.h"
