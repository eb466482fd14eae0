#pragma once
// An installed service: one value (a shared object or a block) that a higher layer installs and
// every caller reads, with a stand-in until then. The stand-in keeps a lower layer usable alone
// (it logs, answers the default, or is empty); the program's composition root installs the real
// one. Every slot registers its name, so a test can list the services still on their stand-ins.
//
//   plat::ServiceSlot<std::shared_ptr<Dialogs>> slot{"page dialogs", [] { return makeLogging(); }};
//   slot.install(real);   slot.get();   slot.reset();   auto scoped = slot.override(double_);
//
// A stand-in is made on first use (so one that reads settings files sees the environment of the
// moment) and again after a reset.
//
// Reads and writes are thread-safe; `get()` answers a copy, so a caller keeps what it read even
// while another thread installs.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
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

// What a slot's stand-in is: a placeholder until the real service is installed (listed by
// `servicesOnStandIn()`), or the product's own default that tests may replace (settings read
// from files, the shared URL session, a lazily made shared instance).
enum class StandIn { Placeholder, RealDefault };

template <class T>
class ServiceSlot {
public:
    // `standIn` makes the value used until something is installed (default-constructed without);
    // it is made on first use, and again after a reset.
    explicit ServiceSlot(std::string name, std::function<T()> standIn = {}, StandIn kind = StandIn::Placeholder)
        : standIn_(std::move(standIn)), kind_(kind) {
        service_registry::add(
            {std::move(name), [this] { return installed() || kind_ == StandIn::RealDefault; }, [this] { reset(); }});
    }
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

    T get() const {
        std::lock_guard lock(mutex_);
        return current();
    }
    // Installs `value`; an empty one (null pointer, empty block) puts the stand-in back.
    void install(T value) {
        if (isEmpty(value)) {
            reset();
            return;
        }
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        installed_ = true;
    }
    // Installs `value` and answers what it replaced.
    T exchange(T value) {
        const bool empty = isEmpty(value);
        std::lock_guard lock(mutex_);
        T old = current();
        if (empty) {
            value_.reset();
        } else {
            value_ = std::move(value);
        }
        installed_ = !empty;
        return old;
    }
    // Changes the value in place (the stand-in made first when nothing is there yet).
    template <class F>
    void update(F&& change) {
        std::lock_guard lock(mutex_);
        change(current());
    }
    bool installed() const {
        std::lock_guard lock(mutex_);
        return installed_;
    }
    // Back to the stand-in, made afresh on next use.
    void reset() {
        std::lock_guard lock(mutex_);
        value_.reset();
        installed_ = false;
    }

    // Installs `value` until the guard goes, then puts back what was there (tests).
    class Override {
    public:
        Override(ServiceSlot& slot, T value) : slot_(&slot) {
            std::lock_guard lock(slot.mutex_);
            previous_ = std::exchange(slot.value_, std::optional<T>(std::move(value)));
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
        std::optional<T> previous_;
        bool wasInstalled_ = false;
    };
    [[nodiscard]] Override override(T value) { return Override(*this, std::move(value)); }

private:
    static bool isEmpty(const T& value) {
        if constexpr (std::is_constructible_v<bool, const T&>) {
            return !static_cast<bool>(value);
        } else {
            return false;
        }
    }
    // Under the lock.
    T& current() const {
        if (!value_) value_ = standIn_ ? standIn_() : T{};
        return *value_;
    }

    std::function<T()> standIn_;
    StandIn kind_;
    mutable std::mutex mutex_;
    mutable std::optional<T> value_;
    bool installed_ = false;
};

}  // namespace plat
