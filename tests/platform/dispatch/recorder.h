#pragma once
// What ran, in which order, at which virtual time: the tables of the dispatch tests compare these.
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/clock.h"

namespace dispatch_test {

class Recorder {
public:
    explicit Recorder(plat::TimePoint origin = plat::Clock::now()) : origin_(origin) {}

    void add(const std::string& what) {
        std::lock_guard lock(mutex_);
        events_.push_back(what);
        times_.push_back(plat::toSeconds(plat::Clock::now() - origin_));
    }
    // The events joined with spaces ("A B C").
    std::string order() const {
        std::lock_guard lock(mutex_);
        std::string out;
        for (const auto& e : events_)
            out += (out.empty() ? "" : " ") + e;
        return out;
    }
    std::vector<double> times() const {
        std::lock_guard lock(mutex_);
        return times_;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

private:
    mutable std::mutex mutex_;
    plat::TimePoint origin_;
    std::vector<std::string> events_;
    std::vector<double> times_;
};

}  // namespace dispatch_test
