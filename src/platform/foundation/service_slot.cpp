/*
 * Keeps one process-wide list of service slots behind a mutex and runs questions and resets over
 * it. Slots add themselves on construction; the two functions at the end walk a copy of the list.
 */
#include "platform/foundation/service_slot.h"

namespace plat {
namespace {
struct Registry {
    std::mutex mutex;
    std::vector<service_registry::Entry> entries;
};
Registry& registry() {
    static Registry r;  // outlives every slot made after it
    return r;
}
}  // namespace

void service_registry::add(Entry entry) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries.push_back(std::move(entry));
}

std::vector<service_registry::Entry> service_registry::entries() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The copy lets callers run the callbacks, which take each slot's own lock, without holding
    // the registry's.
    return r.entries;
}

std::vector<std::string> servicesOnStandIn() {
    std::vector<std::string> names;
    for (const auto& entry : service_registry::entries()) {
        if (!entry.installed()) names.push_back(entry.name);
    }
    return names;
}

void resetAllServicesForTesting() {
    for (const auto& entry : service_registry::entries())
        entry.reset();
}

}  // namespace plat
