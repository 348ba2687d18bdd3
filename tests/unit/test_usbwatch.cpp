// The cable watcher on a fresh board, with a clock of the test's own: each
// sleep is logged in order with the scripts' runs, and takes no time.
#include "clock.h"
#include "test_board.h"
#include "usbwatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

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

// What the run did, in order: "udc_connect", "sleep 1000", ...; the cable is
// pulled during the sleep numbered `pull_at` (from 1).
const TestBoard *run_board = nullptr;
std::vector<std::string> steps;
size_t scripts_seen = 0;
int sleeps = 0, pull_at = 0;

void note_scripts()
{
    std::istringstream log(run_board->exists("/board/cable.log") ? run_board->read("/board/cable.log") : "");
    std::string line;
    for (size_t n = 0; std::getline(log, line); ++n)
        if (n >= scripts_seen) {
            steps.push_back(line);
            scripts_seen = n + 1;
        }
}

uint64_t fake_now() { return 0; }

void fake_sleep(uint32_t ms)
{
    note_scripts();
    steps.push_back("sleep " + std::to_string(ms));
    if (++sleeps == pull_at)
        run_board->remove("/dev/udc_cable");
}

const ClockSeam FAKE = {fake_now, fake_sleep};

}  // namespace

TEST(Usbwatch, SleepsBeforeEachLookAtTheCableAndPollsEveryTwoSeconds)
{
    struct Case {
        const char *what;
        bool plugged;
        int pull_at;
        std::vector<std::string> steps;
    } cases[] = {
        {"the cable gone from the start: connect, 3 s, disconnect", false, 0,
         {"udc_connect", "sleep 1000", "sleep 2000", "udc_disconnect", "sleep 1000"}},
        {"the cable pulled during the third poll", true, 4,
         {"udc_connect", "sleep 1000", "sleep 2000", "sleep 2000", "sleep 2000", "udc_disconnect", "sleep 1000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        install_cable_scripts(board);
        if (c.plugged)
            board.write("/dev/udc_cable", "");
        run_board = &board;
        steps.clear();
        scripts_seen = 0;
        sleeps = 0;
        pull_at = c.pull_at;
        clock_set_seam(&FAKE);
        std::string out = captured_stdout([] { EXPECT_EQ(usbwatch_run(), 0); });
        clock_set_seam(nullptr);
        note_scripts();
        EXPECT_EQ(out, "go to  udc  mode!\ngo out udc mode!\n");
        EXPECT_EQ(steps, c.steps);
    }
}
