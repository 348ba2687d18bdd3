// The key loops' event wait and the suite's timers, on SDL's dummy driver.
#include "event_poll.h"
#include "suite_timer.h"
#include "sdl_events.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class EventPoll : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0); }
    void TearDown() override { SDL_Quit(); }
};

}  // namespace

TEST_F(EventPoll, ReturnsEventsThenTheDeadlineThenAWake)
{
    // A queued event comes at once, whatever the deadline.
    press(SDLK_UP);
    SDL_Event e;
    ASSERT_EQ(poll_event_until(&e, SDL_GetTicks() + 60000), 1);
    EXPECT_EQ(e.type, SDL_KEYDOWN);
    ASSERT_EQ(poll_event_until(&e, SDL_GetTicks() + 60000), 1);
    EXPECT_EQ(e.type, SDL_KEYUP);

    // Nothing queued: none once the deadline has passed, not before.
    Uint32 deadline = SDL_GetTicks() + 120;
    EXPECT_EQ(poll_event_until(&e, deadline), 0);
    EXPECT_TRUE(tick_reached(SDL_GetTicks(), deadline));
    EXPECT_EQ(poll_event_until(&e, SDL_GetTicks() - 5), 0);  // already passed

    // Another thread ends a long wait, and an event it pushed first comes
    // with the wake.
    for (bool with_event : {false, true}) {
        SCOPED_TRACE(with_event ? "event and wake" : "wake alone");
        std::thread other([with_event] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (with_event)
                push_quit();
            event_poll_wake();
        });
        Clock::time_point from = Clock::now();
        int got = poll_event_until(&e, SDL_GetTicks() + 60000);
        other.join();
        EXPECT_LT(Clock::now() - from, std::chrono::seconds(30));  // not the deadline
        EXPECT_EQ(got, with_event ? 1 : 0);
        if (with_event) {
            EXPECT_EQ(e.type, SDL_QUIT);
        }
    }
    // A wake given while no one waited ends the next wait only.
    event_poll_wake();
    EXPECT_EQ(poll_event_until(&e, SDL_GetTicks() + 60000), 0);
    deadline = SDL_GetTicks() + 50;
    EXPECT_EQ(poll_event_until(&e, deadline), 0);
    EXPECT_TRUE(tick_reached(SDL_GetTicks(), deadline));
}

TEST_F(EventPoll, AQuitSignalOnAnotherThreadEndsTheWaitWithSdlsQuit)
{
    // SDL's own handler queues SDL_QUIT but wakes no one; the signal is
    // taken on a thread that is not waiting.
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        std::thread other([sig] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pthread_kill(pthread_self(), sig);
        });
        SDL_Event e;
        Clock::time_point from = Clock::now();
        int got = poll_event_until(&e, SDL_GetTicks() + 60000);
        other.join();
        EXPECT_LT(Clock::now() - from, std::chrono::seconds(30));  // not the deadline
        ASSERT_EQ(got, 1);
        EXPECT_EQ(e.type, SDL_QUIT);
    }
    // Outside a wait the signal is SDL's alone, and still becomes SDL_QUIT.
    raise(SIGTERM);
    SDL_Event e;
    ASSERT_EQ(poll_event_until(&e, SDL_GetTicks()), 1);
    EXPECT_EQ(e.type, SDL_QUIT);
}

namespace {

int idle_runs = 0;
Uint32 idle_again_in = 0;  // the task sets itself again after this, 0: not

void count_idle_run()
{
    ++idle_runs;
    if (idle_again_in)
        event_poll_when_idle(SDL_GetTicks() + idle_again_in, count_idle_run);
}

}  // namespace

TEST_F(EventPoll, TheIdleTaskRunsOnceDueAndTheWaitGoesOnToItsDeadline)
{
    SDL_Event e;
    idle_runs = 0;
    idle_again_in = 0;
    event_poll_when_idle(SDL_GetTicks() + 20, count_idle_run);
    Uint32 deadline = SDL_GetTicks() + 60;
    EXPECT_EQ(poll_event_until(&e, deadline), 0);
    EXPECT_TRUE(tick_reached(SDL_GetTicks(), deadline));
    EXPECT_EQ(idle_runs, 1);
    EXPECT_EQ(poll_event_until(&e, SDL_GetTicks() + 30), 0);
    EXPECT_EQ(idle_runs, 1);  // once only

    // A queued event comes first; the task waits for a wait with nothing to do.
    event_poll_when_idle(SDL_GetTicks(), count_idle_run);
    push_quit();
    ASSERT_EQ(poll_event_until(&e, SDL_GetTicks() + 60000), 1);
    EXPECT_EQ(idle_runs, 1);
    EXPECT_EQ(poll_event_until(&e, SDL_GetTicks()), 0);
    EXPECT_EQ(idle_runs, 2);

    // A task may set itself again; a null task clears it.
    idle_again_in = 5;
    event_poll_when_idle(SDL_GetTicks(), count_idle_run);
    EXPECT_EQ(poll_event_until(&e, SDL_GetTicks() + 100), 0);
    EXPECT_GE(idle_runs, 4);
    event_poll_when_idle(0, nullptr);
    int runs = idle_runs;
    EXPECT_EQ(poll_event_until(&e, SDL_GetTicks() + 20), 0);
    EXPECT_EQ(idle_runs, runs);
}

TEST(TickReached, AcrossTheWrapOfTheTickCount)
{
    struct Case {
        Uint32 now, tick;
        bool reached;
    } cases[] = {
        {100, 100, true}, {101, 100, true}, {99, 100, false},
        {5, 0xFFFFFFF0u, true},    // the count wrapped after the tick
        {0xFFFFFFF0u, 5, false},   // the tick lies past the wrap
    };
    for (const Case &c : cases)
        EXPECT_EQ(tick_reached(c.now, c.tick), c.reached) << c.now << " " << c.tick;
}

namespace {

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    int stop_after = 0;       // returns 0 on that call; 0: never
    uint32_t next = 0;        // the interval it returns, 0: the same
    int busy_ms = 0;          // how long each call takes
};

uint32_t count_call(uint32_t interval, void *param)
{
    auto *c = static_cast<Counter *>(param);
    c->inside = true;
    int n = ++c->calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(c->busy_ms));
    c->inside = false;
    if (c->stop_after && n >= c->stop_after)
        return 0;
    return c->next ? c->next : interval;
}

bool eventually(const std::function<bool()> &done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

}  // namespace

TEST(SuiteTimer, CallsUntilRemovedOrUntilItsCallbackSaysZero)
{
    EXPECT_EQ(suite_timer_add(0, count_call, nullptr), 0);
    EXPECT_EQ(suite_timer_add(10, nullptr, nullptr), 0);

    Counter repeating, three_times, slower;
    three_times.stop_after = 3;
    slower.next = 1000;  // after its first call, once a second
    SuiteTimerId a = suite_timer_add(10, count_call, &repeating);
    SuiteTimerId b = suite_timer_add(10, count_call, &three_times);
    SuiteTimerId c = suite_timer_add(10, count_call, &slower);
    ASSERT_GT(a, 0);
    ASSERT_NE(a, b);
    EXPECT_TRUE(eventually([&] { return repeating.calls >= 10; }));
    EXPECT_EQ(three_times.calls, 3);  // ended by its own answer
    EXPECT_FALSE(suite_timer_remove(b));
    EXPECT_LT(slower.calls, 3);
    EXPECT_TRUE(suite_timer_remove(a));
    int after = repeating.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(repeating.calls, after);
    EXPECT_TRUE(suite_timer_remove(c));
    EXPECT_FALSE(suite_timer_remove(c));

    // The thread ends with the last timer and starts again with the next.
    Counter again;
    SuiteTimerId d = suite_timer_add(5, count_call, &again);
    EXPECT_TRUE(eventually([&] { return again.calls >= 2; }));
    EXPECT_TRUE(suite_timer_remove(d));
}

TEST(SuiteTimer, RemoveWaitsForARunningCallback)
{
    // What the callback uses may be freed once the removal returns (the
    // player destroys its semaphore).
    for (int round = 0; round < 5; ++round) {
        Counter busy;
        busy.busy_ms = 30;
        SuiteTimerId id = suite_timer_add(1, count_call, &busy);
        ASSERT_TRUE(eventually([&] { return busy.inside.load(); }));
        EXPECT_TRUE(suite_timer_remove(id));
        EXPECT_FALSE(busy.inside);
        int calls = busy.calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        EXPECT_EQ(busy.calls, calls);
    }
}
