#include "suite_timer.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <list>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    SuiteTimerId id;
    uint32_t interval;
    SuiteTimerCallback callback;
    void *param;
    Clock::time_point due;
};

std::mutex lock;
std::condition_variable changed;  // timers added or removed, a callback done
std::list<Timer> timers;
SuiteTimerId last_id = 0;
SuiteTimerId running_id = 0;      // the callback now running, 0 when none
std::thread worker;
bool worker_running = false;
std::thread::id worker_thread;

void run_timers()
{
    // Signals go to the program's own threads (SDL turns SIGTERM into a quit
    // event), never to this one.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::unique_lock<std::mutex> hold(lock);
    while (!timers.empty()) {
        auto next = timers.begin();
        for (auto t = timers.begin(); t != timers.end(); ++t)
            if (t->due < next->due)
                next = t;
        const Clock::time_point due_at = next->due;  // the timer may go while we wait
        if (Clock::now() < due_at) {
            changed.wait_until(hold, due_at);
            continue;  // the list may have changed meanwhile
        }
        Timer due = *next;
        running_id = due.id;
        hold.unlock();
        uint32_t again = due.callback(due.interval, due.param);
        hold.lock();
        running_id = 0;
        for (auto t = timers.begin(); t != timers.end(); ++t)
            if (t->id == due.id) {
                if (again == 0) {
                    timers.erase(t);
                } else {
                    t->interval = again;
                    t->due = due.due + std::chrono::milliseconds(again);
                    // A late round is not made up for by a burst of calls.
                    if (t->due < Clock::now())
                        t->due = Clock::now() + std::chrono::milliseconds(again);
                }
                break;
            }
        changed.notify_all();
    }
    worker_running = false;
    worker_thread = std::thread::id();
    changed.notify_all();
}

// A worker that has left its loop is joined by whoever finds it so; outside
// the lock, and by one caller only.
void join_ended_worker(std::unique_lock<std::mutex> &hold)
{
    if (worker_running || !worker.joinable())
        return;
    std::thread ended = std::move(worker);
    hold.unlock();
    ended.join();
    hold.lock();
}

}  // namespace

SuiteTimerId suite_timer_add(uint32_t interval_ms, SuiteTimerCallback callback, void *param)
{
    if (!callback || interval_ms == 0)
        return 0;
    std::unique_lock<std::mutex> hold(lock);
    SuiteTimerId id = ++last_id;
    if (id <= 0)
        id = last_id = 1;
    timers.push_back({id, interval_ms, callback, param, Clock::now() + std::chrono::milliseconds(interval_ms)});
    join_ended_worker(hold);
    if (!worker_running && !worker.joinable()) {
        try {
            worker = std::thread(run_timers);
        } catch (...) {
            timers.remove_if([id](const Timer &t) { return t.id == id; });
            return 0;
        }
        worker_thread = worker.get_id();
        worker_running = true;
    }
    changed.notify_all();
    return id;
}

bool suite_timer_remove(SuiteTimerId id)
{
    std::unique_lock<std::mutex> hold(lock);
    bool found = false;
    for (auto t = timers.begin(); t != timers.end(); ++t)
        if (t->id == id) {
            timers.erase(t);
            found = true;
            break;
        }
    changed.notify_all();
    if (std::this_thread::get_id() == worker_thread)
        return found;
    changed.wait(hold, [id] { return running_id != id; });
    // The last timer gone, the worker ends; joined here, so that no thread
    // is left when the program leaves.
    changed.wait(hold, [] { return !worker_running || !timers.empty(); });
    join_ended_worker(hold);
    return found;
}
