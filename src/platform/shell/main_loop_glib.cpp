#include "platform/shell/main_loop_glib.h"

#include <glib-unix.h>
#include <glib.h>

#include <cmath>

#include "platform/dispatch/run_loop.h"

namespace plat::shell {
namespace {

// The source with the tag of its descriptor.
struct MainQueueSource {
    GSource base;
    gpointer fdTag;
};

MainQueueSource* gSource = nullptr;

// The poll time-out for the next main-thread deadline: -1 when nothing is scheduled, 0 when work is
// due now, else the milliseconds to wait, rounded up so that the loop never wakes early and spins.
gint pollTimeout() {
    const auto due = MainRunLoop::timeUntilNextDue();
    if (!due) return -1;
    if (due->count() <= 0) return 0;
    const double ms = std::ceil(static_cast<double>(due->count()) / 1e6);
    return ms > G_MAXINT ? G_MAXINT : static_cast<gint>(ms);
}

gboolean sourcePrepare(GSource*, gint* timeout) {
    *timeout = pollTimeout();
    return *timeout == 0;
}

gboolean sourceCheck(GSource* source) {
    // A readable descriptor must be dispatched even when nothing is due yet (an earlier deadline was
    // announced): only runDueWork() clears it, and left set it would make every poll return at once.
    auto* self = reinterpret_cast<MainQueueSource*>(source);
    if (g_source_query_unix_fd(source, self->fdTag) & G_IO_IN) return TRUE;
    return pollTimeout() == 0;
}

gboolean sourceDispatch(GSource*, GSourceFunc, gpointer) {
    MainRunLoop::runDueWork();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs sourceFuncs = {sourcePrepare, sourceCheck, sourceDispatch, nullptr, nullptr, nullptr};

}  // namespace

void attachMainQueueToGLib() {
    if (gSource) return;
    auto* source = g_source_new(&sourceFuncs, sizeof(MainQueueSource));
    g_source_set_name(source, "plat main queue");
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    gSource = reinterpret_cast<MainQueueSource*>(source);
    gSource->fdTag = g_source_add_unix_fd(source, MainRunLoop::wakeupFd(), G_IO_IN);
    g_source_attach(source, nullptr);
}

void detachMainQueueFromGLib() {
    if (!gSource) return;
    g_source_destroy(&gSource->base);
    g_source_unref(&gSource->base);
    gSource = nullptr;
}

bool isMainQueueAttachedToGLib() { return gSource != nullptr; }

bool runGLibUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool expired = false;
    const guint timer = g_timeout_add_full(
        G_PRIORITY_HIGH, static_cast<guint>(limit.count()),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    while (!done() && !expired)
        g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
    return done();
}

}  // namespace plat::shell
