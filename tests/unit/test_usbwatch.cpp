#include "test_board.h"
#include "usbwatch.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Cable scripts that log their runs on the board.
void install_cable_scripts(const TestBoard &board)
{
    for (const char *name : {"udc_connect", "udc_disconnect"}) {
        std::string path = std::string("/usr/bin/") + name + ".sh";
        board.write(path, std::string("#!/bin/sh\necho ") + name + " >> \"" + board.root() +
                              "/board/cable.log\"\n");
        chmod(board.path(path).c_str(), 0755);
    }
}

}  // namespace

TEST(Usbwatch, RunsBothScriptsWhenTheCableIsAlreadyGone)
{
    TestBoard board;
    install_cable_scripts(board);
    std::string out = captured_stdout([] { EXPECT_EQ(usbwatch_run(0), 0); });
    EXPECT_EQ(out, "go to  udc  mode!\ngo out udc mode!\n");
    EXPECT_EQ(board.read("/board/cable.log"), "udc_connect\nudc_disconnect\n");
}

TEST(Usbwatch, WaitsWhileTheCableIsPlugged)
{
    TestBoard board;
    install_cable_scripts(board);
    board.write("/dev/udc_cable", "");
    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Not yet: only the connect script has run.
        EXPECT_EQ(board.read("/board/cable.log"), "udc_connect\n");
        board.remove("/dev/udc_cable");
    });
    captured_stdout([] { usbwatch_run(0); });
    unplug.join();
    EXPECT_EQ(board.read("/board/cable.log"), "udc_connect\nudc_disconnect\n");
}
