#pragma once
// An installed service: one value (a shared object or a block) that a higher layer installs and
// every caller reads, with a stand-in until then. The stand-in keeps a lower layer usable alone
// (it logs, answers the default, or is empty); the program's composition root installs the real
// one. Every slot registers its name, so a test can list the services still on their stand-ins.
//
//   plat::ServiceSlot<std::shared_ptr<Dialogs>> slot{"page dialogs", [] { return makeLogging(); }};
//   slot.install(real);   slot.get();   slot.reset();   auto scoped = slot.override(double_);
//
// Reads and writes are thread-safe; `get()` answers a copy, so a caller keeps what it read even
// while another thread installs.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat {

namespace service_registry {
struct Entry {
    std::string name;
    std::function<bool()> installed;
    std::function<void()> reset;
};
// Adds a slot (made once per process, at static initialisation or first use).
void add(Entry entry);
// Every slot made so far, in the order they were made.
std::vector<Entry> entries();
}  // namespace service_registry

// The names of the services that still hold their stand-ins.
std::vector<std::string> servicesOnStandIn();
// Puts every slot back to its stand-in (between tests).
void resetAllServicesForTesting();

template <class T>
class ServiceSlot {
public:
    // `standIn` makes the value used until something is installed (default-constructed without).
    explicit ServiceSlot(std::string name, std::function<T()> standIn = {})
        : standIn_(std::move(standIn)), value_(makeStandIn()) {
        service_registry::add({std::move(name), [this] { return installed(); }, [this] { reset(); }});
    }
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    // Installs `value`; an empty one (null pointer, empty block) puts the stand-in back.
    void install(T value) {
        const bool empty = !static_cast<bool>(value);
        T standIn = empty ? makeStandIn() : T{};
        std::lock_guard lock(mutex_);
        value_ = empty ? std::move(standIn) : std::move(value);
        installed_ = !empty;
    }
    // Installs `value` and answers what it replaced.
    T exchange(T value) {
        T old = get();
        install(std::move(value));
        return old;
    }
    bool installed() const {
        std::lock_guard lock(mutex_);
        return installed_;
    }
    void reset() { install(T{}); }

    // Installs `value` until the guard goes, then puts back what was there (tests).
    class Override {
    public:
        Override(ServiceSlot& slot, T value) : slot_(&slot) {
            std::lock_guard lock(slot.mutex_);
            previous_ = std::exchange(slot.value_, std::move(value));
            wasInstalled_ = std::exchange(slot.installed_, true);
        }
        ~Override() {
            std::lock_guard lock(slot_->mutex_);
            slot_->value_ = std::move(previous_);
            slot_->installed_ = wasInstalled_;
        }
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        ServiceSlot* slot_;
        T previous_{};
        bool wasInstalled_ = false;
    };
    [[nodiscard]] Override override(T value) { return Override(*this, std::move(value)); }

private:
    T makeStandIn() const { return standIn_ ? standIn_() : T{}; }

    std::function<T()> standIn_;
    mutable std::mutex mutex_;
    T value_;
    bool installed_ = false;
};

}  // namespace plat
