// Form POSTs over loopback against the operator simulator (a separate process, with keep-alive):
// latency of one request at a time, requests per second with many in flight, and what the
// delivery hop to a queue adds. "client_cpu_us" is this process's CPU time per request (all its
// threads), so it is the client's own cost without the server's; "sleeps" is how often one of
// its threads went to sleep per request (each costs a wake-up, the expensive part on loopback).
//
//   CurlEasyBaseline       libcurl alone on the calling thread (the floor: loopback + server);
//                          like the session it encodes the form and reads the header fields
//                          for each request
//   CurlMultiInFlight/N    libcurl's multi interface alone on the calling thread, N requests kept
//                          in flight on its connection pool (the baseline of SessionInFlight/N)
//   EngineNoHop            the network thread, completion run on that thread (no queue hop)
//   SessionDelegateQueue   a session delivering on its delegate queue (the channel/props POST path)
//   SessionMainQueue       a session delivering on the main queue (the account path)
//   SessionInFlight/N      N requests kept in flight on one session, each completion sending the
//                          next: requests per second
//   IdleAfterRequest       wake-ups per second of an idle process after one request
//   HopOnly/*              the hop alone: post to the queue from another thread, run there
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "operator_sim.h"
#include "platform/dispatch/dispatch.h"
#include "platform/net/network_engine.h"
#include "platform/net/url_session.h"
#include "support/operator_sim_fixture.h"

namespace {

const plat::FormFields kFields{{"game_id", "1001"},          {"platform_id", "256"}, {"os_type", "2"},
                               {"super_user_id", "8827361"}, {"service_id", "12"},   {"service_name", "一区 晨曦"}};

// One simulator process for the whole run, stopped at exit.
test::OperatorSimProcess& simulator() {
    static test::OperatorSimProcess process;
    static test::OperatorSimProcess* sim = [] {
        setenv("OPERATOR_SIM_PROGRAM", OPERATOR_SIM_PROGRAM, 0);
        auto* s = &process;
        const plat::Json scenario = {
            {"replies", plat::Json::array({{{"method", "POST"},
                                            {"path", "/channel/login/enter"},
                                            {"json", {{"code", 200}, {"msg", "ok"}, {"data", {{"enter", 1}}}}}}})}};
        if (!s->start({"--keep-alive"}).ok() || !s->loadScenario(scenario).ok()) std::abort();
        return s;
    }();
    return *sim;
}

struct ProcessUsage {
    double cpuSeconds = 0;
    long sleeps = 0;  // voluntary context switches of every thread: how often one went to sleep
};

ProcessUsage processUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            usage.ru_nvcsw};
}

// Client CPU and thread sleeps per request over a benchmark loop.
class CpuMeter {
public:
    CpuMeter() : start_(processUsage()) {}
    void report(benchmark::State& state, std::int64_t requests) const {
        if (requests <= 0) return;
        const ProcessUsage end = processUsage();
        const auto n = static_cast<double>(requests);
        state.counters["client_cpu_us"] = (end.cpuSeconds - start_.cpuSeconds) * 1e6 / n;
        state.counters["sleeps"] = static_cast<double>(end.sleeps - start_.sleeps) / n;
    }

private:
    ProcessUsage start_;
};

std::string address() { return simulator().url("/channel/login/enter"); }

plat::URLRequest formPost() { return plat::URLRequest::formPost(address(), kFields, std::chrono::seconds(3)); }

// A one-shot signal from the delivery thread to the benchmark thread: the waiter is woken once,
// with no mutex to take again. Shared with the completion, which may still be releasing it when
// the waiter has returned.
struct Signal {
    std::binary_semaphore ready{0};
    std::atomic<bool> ok{false};
    void fire(bool success) {
        ok.store(success, std::memory_order_relaxed);
        ready.release();
    }
    bool wait() {
        ready.acquire();
        return ok.load(std::memory_order_relaxed);
    }
};

// Runs main-queue work on this thread until `done` holds.
void runMainUntil(const std::function<bool()>& done) {
    pollfd p{plat::MainRunLoop::wakeupFd(), POLLIN, 0};
    while (!done()) {
        plat::MainRunLoop::runDueWork();
        if (done()) break;
        poll(&p, 1, 100);
    }
}

// The reply's header fields as the session hands them over: the baselines read them too, so that
// both sides do the same work with a reply.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;
HeaderFields readHeaderFields(CURL* easy) {
    HeaderFields fields;
    for (curl_header* h = curl_easy_nextheader(easy, CURLH_HEADER, -1, nullptr); h != nullptr;
         h = curl_easy_nextheader(easy, CURLH_HEADER, -1, h)) {
        fields.emplace_back(h->name, h->value);
    }
    return fields;
}

// The form body is encoded for each request, as the session's callers do.
void setFormBody(CURL* easy, std::string& body) {
    body = plat::formText(kFields);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
}

void CurlEasyBaseline(benchmark::State& state) {
    simulator();
    const std::string url = address();
    std::string body;
    CURL* easy = curl_easy_init();
    std::string reply;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(d, s * n);
            return s * n;
        });
    const CpuMeter cpu;
    for (auto _ : state) {
        reply.clear();
        setFormBody(easy, body);
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
        HeaderFields fields = readHeaderFields(easy);
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(reply);
    }
    curl_easy_cleanup(easy);
    cpu.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CurlEasyBaseline)->UseRealTime();

void CurlMultiInFlight(benchmark::State& state) {
    simulator();
    const int inFlight = static_cast<int>(state.range(0));
    const std::string url = address();
    CURLM* multi = curl_multi_init();
    struct Easy {
        CURL* handle = nullptr;
        std::string body;
        std::string reply;
    };
    std::vector<Easy> easies(static_cast<std::size_t>(inFlight));
    std::vector<Easy*> idle;
    for (auto& e : easies) {
        e.handle = curl_easy_init();
        curl_easy_setopt(e.handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e.handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e.handle, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e.handle, CURLOPT_PRIVATE, &e);
        curl_easy_setopt(e.handle, CURLOPT_WRITEDATA, &e.reply);
        curl_easy_setopt(
            e.handle, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
                static_cast<std::string*>(u)->append(d, s * n);
                return s * n;
            });
        idle.push_back(&e);
    }
    int failures = 0;
    const auto reap = [&] {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            failures += m->data.result != CURLE_OK;
            Easy* e = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &e);
            HeaderFields fields = readHeaderFields(m->easy_handle);
            benchmark::DoNotOptimize(fields);
            curl_multi_remove_handle(multi, m->easy_handle);
            idle.push_back(e);
        }
    };
    std::int64_t sent = 0;
    const CpuMeter cpu;
    for (auto _ : state) {
        reap();
        while (idle.empty()) {
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
            reap();
        }
        Easy* e = idle.back();
        idle.pop_back();
        e->reply.clear();
        setFormBody(e->handle, e->body);
        curl_multi_add_handle(multi, e->handle);
        ++sent;
    }
    while (idle.size() < easies.size()) {
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        reap();
    }
    if (failures > 0) state.SkipWithError("requests failed");
    for (auto& e : easies)
        curl_easy_cleanup(e.handle);
    curl_multi_cleanup(multi);
    cpu.report(state, sent);
    state.SetItemsProcessed(sent);
}
BENCHMARK(CurlMultiInFlight)->Arg(32)->UseRealTime();

void EngineNoHop(benchmark::State& state) {
    simulator();
    auto& engine = plat::net_detail::NetworkEngine::instance();
    const auto signal = std::make_shared<Signal>();
    std::uint64_t id = 1ULL << 40;
    const CpuMeter cpu;
    for (auto _ : state) {
        plat::net_detail::TransferJob job;
        job.id = ++id;
        job.request = formPost();
        job.maxBodyBytes = 1 << 20;
        job.finish = [signal](plat::URLResult result) { signal->fire(result.ok()); };
        engine.start(std::move(job));
        if (!signal->wait()) state.SkipWithError("request failed");
    }
    cpu.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineNoHop)->UseRealTime();

void SessionDelegateQueue(benchmark::State& state) {
    simulator();
    auto session = plat::URLSession::create({}, "bench");
    const auto signal = std::make_shared<Signal>();
    const CpuMeter cpu;
    for (auto _ : state) {
        session->send(formPost(), [signal](plat::URLResult result) { signal->fire(result.ok()); });
        if (!signal->wait()) state.SkipWithError("request failed");
    }
    cpu.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SessionDelegateQueue)->UseRealTime();

void SessionMainQueue(benchmark::State& state) {
    simulator();
    plat::MainRunLoop::bindToCurrentThread();
    plat::URLSessionConfiguration configuration;
    configuration.delivery = plat::URLDelivery::MainQueue;
    auto session = plat::URLSession::create(configuration, "bench-main");
    const CpuMeter cpu;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        session->send(formPost(), [&](plat::URLResult result) {
            done = true;
            ok = result.ok();
        });
        runMainUntil([&] { return done; });
        if (!ok) state.SkipWithError("request failed");
    }
    cpu.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SessionMainQueue)->UseRealTime();

// An idle program's network thread: after one request, how often a thread of the process wakes
// while nothing is in flight (the benchmark's own sleep of each iteration not counted).
void IdleAfterRequest(benchmark::State& state) {
    simulator();
    auto session = plat::URLSession::create({}, "bench");
    const auto signal = std::make_shared<Signal>();
    session->send(formPost(), [signal](plat::URLResult result) { signal->fire(result.ok()); });
    if (!signal->wait()) state.SkipWithError("request failed");
    constexpr auto kIdle = std::chrono::milliseconds(2500);
    long wakeups = 0;
    for (auto _ : state) {
        const long before = processUsage().sleeps;
        std::this_thread::sleep_for(kIdle);
        wakeups += processUsage().sleeps - before - 1;
    }
    const double seconds = std::chrono::duration<double>(kIdle).count() * static_cast<double>(state.iterations());
    state.counters["idle_wakeups_per_s"] = static_cast<double>(wakeups) / seconds;
}
BENCHMARK(IdleAfterRequest)->Iterations(2)->UseRealTime();

// Each completion sends the next request itself while the run allows more, as the multi
// interface's loop refills its pool on its own thread; the benchmark thread only hands out
// batches of N and wakes once a batch, not once a request.
void SessionInFlight(benchmark::State& state) {
    simulator();
    const int inFlight = static_cast<int>(state.range(0));
    auto session = plat::URLSession::create({}, "bench-many");
    std::mutex mutex;
    std::condition_variable cv;
    std::int64_t allowed = 0;
    std::int64_t sent = 0;
    std::int64_t done = 0;
    std::int64_t wakeAt = 0;
    std::atomic<int> failures{0};
    std::string firstError;
    std::function<void()> sendOne;
    sendOne = [&] {
        session->send(formPost(), [&](plat::URLResult result) {
            if (!result.ok() && failures.fetch_add(1) == 0) firstError = result.error->message;
            bool more = false;
            {
                // Notified under the lock: the waiter may return and end the benchmark.
                std::lock_guard lock(mutex);
                ++done;
                more = sent < allowed;
                if (more) ++sent;
                if (done >= wakeAt) cv.notify_one();
            }
            if (more) sendOne();
        });
    };
    const CpuMeter cpu;
    while (state.KeepRunningBatch(inFlight)) {
        std::int64_t toSend = 0;
        {
            std::lock_guard lock(mutex);
            allowed += inFlight;
            toSend = std::min(allowed - sent, inFlight - (sent - done));
            sent += toSend;
            wakeAt = allowed - inFlight;  // the next batch is handed out while this one runs
        }
        for (std::int64_t i = 0; i < toSend; ++i)
            sendOne();
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return done >= wakeAt; });
    }
    std::unique_lock lock(mutex);
    wakeAt = allowed;
    cv.wait(lock, [&] { return done == allowed; });
    if (failures.load() > 0) state.SkipWithError(("requests failed: " + firstError).c_str());
    cpu.report(state, sent);
    state.SetItemsProcessed(sent);
}
BENCHMARK(SessionInFlight)->Arg(1)->Arg(8)->Arg(32)->UseRealTime();

// The hop alone: from a thread standing in for the network thread, post to the queue and wait
// for the task to have run there.
void HopOnly(benchmark::State& state, bool mainQueue) {
    if (mainQueue) plat::MainRunLoop::bindToCurrentThread();
    const plat::DispatchQueue queue =
        mainQueue ? plat::DispatchQueue::main() : plat::DispatchQueue::serial("bench.hop");
    std::atomic<std::int64_t> ran{0};
    std::atomic<std::int64_t> posted{0};
    std::atomic<bool> stop{false};
    const auto signal = std::make_shared<Signal>();
    std::mutex mutex;
    std::condition_variable cv;
    bool request = false;
    std::thread poster([&] {
        while (true) {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return request || stop.load(); });
            if (stop.load()) return;
            request = false;
            lock.unlock();
            posted.fetch_add(1);
            queue.async([&ran, signal, mainQueue] {
                ran.fetch_add(1);
                if (!mainQueue) signal->fire(true);
            });
        }
    });
    const CpuMeter cpu;
    for (auto _ : state) {
        const std::int64_t target = ran.load() + 1;
        {
            std::lock_guard lock(mutex);
            request = true;
        }
        cv.notify_one();
        if (mainQueue) {
            runMainUntil([&] { return ran.load() >= target; });
        } else {
            signal->wait();
        }
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    cv.notify_one();
    poster.join();
    cpu.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(HopOnly, DelegateQueue, false)->UseRealTime();
BENCHMARK_CAPTURE(HopOnly, MainQueue, true)->UseRealTime();

}  // namespace
