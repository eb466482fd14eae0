#include "support/test_env.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/driver.h"

namespace test {

namespace driver = plat::dispatch_driver;
using RealClock = std::chrono::steady_clock;

namespace {

TestEnv* g_current = nullptr;

// The virtual monotonic clock starts here in every test; the value only has to be far from zero.
constexpr plat::TimePoint kVirtualStart{std::chrono::hours(1000)};
// A stuck main thread (a task that never returns) cannot be failed politely; after this much more
// than the budget the process is aborted with the watchdog's message. Wide: one main-queue turn
// that takes half a second under the thread sanitizer took over ten on a loaded machine.
constexpr auto kHardAbortGrace = std::chrono::seconds(120);

std::string pendingSummary() {
    std::ostringstream out;
    out << "main queue ready: " << plat::MainRunLoop::readyCount()
        << ", background tasks in flight: " << driver::backgroundInFlight()
        << ", external work pending: " << driver::externalPending();
    if (const auto next = driver::nextDeadline()) {
        out << ", next timer in " << plat::toSeconds(*next - plat::Clock::now()) << " s";
    } else {
        out << ", no timer scheduled";
    }
    return out.str();
}

}  // namespace

// Aborts the process when a run call outlives its budget by far (the main thread is stuck).
struct TestEnv::Watchdog {
    std::mutex mutex;
    std::condition_variable cv;
    bool stopping = false;
    bool armed = false;
    RealClock::time_point deadline{};
    std::string what;
    // The test's own stderr: a test that captures stderr (gtest's CaptureStderr) when the main
    // thread sticks would otherwise swallow the message. Set before the thread starts.
    int errFd = ::dup(STDERR_FILENO);
    std::thread thread;

    Watchdog() : thread([this] { loop(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            cv.notify_all();
        }
        thread.join();
        if (errFd >= 0) ::close(errFd);
    }

    void arm(RealClock::time_point at, std::string description) {
        std::lock_guard lock(mutex);
        armed = true;
        deadline = at;
        what = std::move(description);
        cv.notify_all();
    }
    void disarm() {
        std::lock_guard lock(mutex);
        armed = false;
        cv.notify_all();
    }

    void loop() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!armed) {
                cv.wait(lock);
                continue;
            }
            const auto at = deadline;
            cv.wait_until(lock, at);
            if (!stopping && armed && deadline == at && RealClock::now() >= at) {
                const std::string message = "TestEnv watchdog: " + what +
                                            " is stuck (the main thread has not come back from a task); aborting\n";
                std::fflush(nullptr);  // what the test printed so far, before the abort drops it
                const int fd = errFd >= 0 ? errFd : STDERR_FILENO;
                [[maybe_unused]] const auto written = ::write(fd, message.data(), message.size());
                std::abort();
            }
        }
    }
};

namespace {

// Arms the watchdog for one public run call (nested calls keep the outer budget).
class RunScope {
public:
    RunScope(TestEnv::Watchdog* dog, int& depth, RealClock::time_point& started, std::chrono::milliseconds budget,
             const std::string& what)
        : dog_(dog), depth_(depth) {
        if (depth_++ == 0) {
            started = RealClock::now();
            dog_->arm(started + budget + kHardAbortGrace, what);
        }
    }
    ~RunScope() {
        if (--depth_ == 0) dog_->disarm();
    }

private:
    TestEnv::Watchdog* dog_;
    int& depth_;
};

int g_depth = 0;

}  // namespace

TestEnv::TestEnv() {
    if (g_current != nullptr) {
        ADD_FAILURE() << "TestEnv: only one test environment may exist at a time";
    }
    g_current = this;
    plat::MainRunLoop::bindToCurrentThread();
    // Whatever an earlier test left behind goes, unrun, before the clock changes under it.
    driver::discardAllWork();
    plat::Clock::installVirtual(kVirtualStart, plat::WallTime(std::chrono::seconds(kDefaultUnixSeconds)));
    driver::setManualTimers(true);
    start_ = plat::Clock::now();
    watchdog_ = new Watchdog();
}

TestEnv::~TestEnv() {
    driver::discardAllWork();
    driver::setManualTimers(false);
    plat::Clock::uninstallVirtual();
    delete watchdog_;
    if (g_current == this) g_current = nullptr;
}

TestEnv* TestEnv::current() { return g_current; }

plat::TimePoint TestEnv::now() const { return plat::Clock::now(); }

plat::Duration TestEnv::elapsed() const { return plat::Clock::now() - start_; }

void TestEnv::setWallClock(plat::WallTime wall) { plat::Clock::setVirtualWallNow(wall); }

void TestEnv::setWallClockUnixSeconds(std::int64_t seconds) {
    setWallClock(plat::WallTime(std::chrono::seconds(seconds)));
}

void TestEnv::setWatchdogBudget(std::chrono::milliseconds budget) { budget_ = budget; }

bool TestEnv::failWatchdog(const char* what) {
    ADD_FAILURE() << "TestEnv watchdog: " << what << " did not settle within " << budget_.count()
                  << " ms of real time (" << pendingSummary() << ")";
    return false;
}

// Runs everything that is ready at the current virtual time. Returns true when the system is idle
// (or `predicate` holds), false when the watchdog fired.
bool TestEnv::settle(const std::function<bool()>* predicate, const char* what) {
    for (;;) {
        if (predicate != nullptr && (*predicate)()) return true;
        if (RealClock::now() - runStartedReal_ > budget_) return failWatchdog(what);
        const int fired = driver::fireDueTimers();
        const auto turnStarted = RealClock::now();
        const int ran = plat::MainRunLoop::runDueWork();
        if (ran > 0)
            longestMainTurn_ = std::max<std::chrono::nanoseconds>(longestMainTurn_, RealClock::now() - turnStarted);
        if (fired + ran > 0) continue;
        // Background work first: a block that posts to the main queue and then finishes is seen
        // either as in flight or, after it, as ready main work; read the other way round it
        // could slip between the two reads.
        if (driver::backgroundInFlight() == 0 && driver::externalPending() == 0 &&
            plat::MainRunLoop::readyCount() == 0) {
            const auto next = driver::nextDeadline();
            if (!next || *next > plat::Clock::now()) return true;
            continue;
        }
        driver::waitForActivity(std::chrono::milliseconds(50));
    }
}

bool TestEnv::runUntilIdle() {
    RunScope scope(watchdog_, g_depth, runStartedReal_, budget_, "runUntilIdle");
    return settle(nullptr, "runUntilIdle");
}

bool TestEnv::advance(plat::Duration d) { return advanceTo(plat::Clock::now() + d); }

bool TestEnv::advanceTo(plat::TimePoint target) {
    RunScope scope(watchdog_, g_depth, runStartedReal_, budget_, "advance");
    for (;;) {
        if (!settle(nullptr, "advance")) return false;
        const auto next = driver::nextDeadline();
        if (!next || *next > target) break;
        plat::Clock::setVirtualNow(*next);
    }
    plat::Clock::setVirtualNow(target);
    return settle(nullptr, "advance");
}

bool TestEnv::runUntil(const std::function<bool()>& predicate, plat::Duration virtualLimit, const std::string& what) {
    const std::string label = "runUntil(" + what + ")";
    RunScope scope(watchdog_, g_depth, runStartedReal_, budget_, label);
    const plat::TimePoint limit = plat::Clock::now() + virtualLimit;
    for (;;) {
        if (!settle(&predicate, label.c_str())) return false;
        if (predicate()) return true;
        const auto next = driver::nextDeadline();
        if (!next) {
            ADD_FAILURE() << "TestEnv: " << what << " still does not hold and nothing is left to run ("
                          << pendingSummary() << ")";
            return false;
        }
        if (*next > limit) {
            plat::Clock::setVirtualNow(limit);
            ADD_FAILURE() << "TestEnv: " << what << " still does not hold after " << plat::toSeconds(virtualLimit)
                          << " s of virtual time (" << pendingSummary() << ")";
            return false;
        }
        plat::Clock::setVirtualNow(*next);
    }
}

}  // namespace test
