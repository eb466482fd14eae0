#pragma once
// The main loop as the program runs it (the platform's main queue as a GLib source) and the
// baseline a program without the platform would use: plain GLib timers.
#include <glib.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/shell/main_loop_glib.h"
#include "support/process_cpu.h"

namespace bench {

// Runs GLib's default context for `seconds`; answers the process's CPU over it as a share of one
// core (percent).
inline double glibLoopCpuPercent(double seconds) {
    plat::shell::attachMainQueueToGLib();
    const double cpu0 = ownCpuSeconds(), wall0 = wallSeconds();
    plat::shell::runGLibUntil([] { return false; }, std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    return 100 * (ownCpuSeconds() - cpu0) / (wallSeconds() - wall0);
}

// `count` plain GLib timers ticking every second, each calling `tick(index)`; removed with the
// object.
class GLibTimers {
public:
    GLibTimers(int count, std::function<void(int)> tick) : tick_(std::move(tick)) {
        slots_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            slots_.push_back({this, i});
        for (auto& slot : slots_) {
            ids_.push_back(g_timeout_add(
                1000,
                +[](gpointer p) -> gboolean {
                    auto* fired = static_cast<Slot*>(p);
                    fired->owner->tick_(fired->index);
                    return G_SOURCE_CONTINUE;
                },
                &slot));
        }
    }
    ~GLibTimers() {
        for (guint id : ids_)
            g_source_remove(id);
    }
    GLibTimers(const GLibTimers&) = delete;
    GLibTimers& operator=(const GLibTimers&) = delete;

private:
    struct Slot {
        GLibTimers* owner;
        int index;
    };
    std::function<void(int)> tick_;
    std::vector<Slot> slots_;
    std::vector<guint> ids_;
};

}  // namespace bench
