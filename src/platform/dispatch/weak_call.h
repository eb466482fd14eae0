#pragma once
// Callbacks that may outlive their owner hold it weakly and do nothing once it is gone.
//
//   button->addTarget(TouchUpInside, plat::weakly(weak, &Sheet::dismiss));
//   plat::onMainIfAlive(weak, [](Sheet& sheet) { sheet.reload(); });
//   plat::weakly(this, &Sheet::dismiss)  // from inside the owner
//   request(..., plat::weaklyOnMain(weak, &Sheet::showReply));  // a reply block, on any queue
//
// The callable receives the owner first; the callback's own arguments follow when it takes them
// and are dropped when it does not (a member function without parameters as a tap target).

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/dispatch/queue.h"

namespace plat {

namespace detail {
// The owner's call without the callback's arguments; templated on them only so that the call is
// looked at when that branch is the one taken.
template <class... Dropped, class F, class T>
void invokeDropping(const F& fn, T& owner) {
    std::invoke(fn, owner);
}
}  // namespace detail

template <class T, class F>
auto weakly(std::weak_ptr<T> weak, F fn) {
    // Constrained, so that overloads asking "callable with these arguments?" get an answer
    // without instantiating the body.
    return [ weak = std::move(weak), fn = std::move(fn) ](
               auto&&... args) -> void requires(std::is_invocable_v<const F&, T&, decltype(args)...> ||
                                                std::is_invocable_v<const F&, T&>) {
        if (auto self = weak.lock()) {
            if constexpr (std::is_invocable_v<const F&, T&, decltype(args)...>) {
                std::invoke(fn, *self, std::forward<decltype(args)>(args)...);
            } else {
                detail::invokeDropping<decltype(args)...>(fn, *self);
            }
        }
    };
}

template <class T, class F>
auto weakly(const std::shared_ptr<T>& owner, F fn) {
    return weakly(std::weak_ptr<T>(owner), std::move(fn));
}

// The owner's own reference, typed as its class, from inside it (its base enables
// shared_from_this; an owner that no shared_ptr holds gives an empty one).
template <class T>
std::weak_ptr<T> weakFrom(T& owner) {
    return std::static_pointer_cast<T>(owner.weak_from_this().lock());
}

template <class T, class F>
auto weakly(T* owner, F fn) {
    return weakly(weakFrom(*owner), std::move(fn));
}

// The next turn of the main queue, if the owner still lives by then.
template <class T, class F>
void onMainIfAlive(std::weak_ptr<T> weak, F fn) {
    mainQueue().async(weakly(std::move(weak), std::move(fn)));
}

template <class T, class F>
void onMainIfAlive(const std::shared_ptr<T>& owner, F fn) {
    onMainIfAlive(std::weak_ptr<T>(owner), std::move(fn));
}

template <class T, class F>
void onMainIfAlive(T* owner, F fn) {
    onMainIfAlive(weakFrom(*owner), std::move(fn));
}

// A reply block for a request whose blocks run on the transport's queue: it copies its arguments,
// hops to the main queue and only there locks the owner, so the owner is neither touched nor
// released off the main queue. An owner gone by then gets nothing.
template <class T, class F>
auto weaklyOnMain(std::weak_ptr<T> weak, F fn) {
    return [call = weakly(std::move(weak), std::move(fn))](const auto&... args) -> void {
        mainQueue().async([call, args...] { call(args...); });
    };
}

template <class T, class F>
auto weaklyOnMain(const std::shared_ptr<T>& owner, F fn) {
    return weaklyOnMain(std::weak_ptr<T>(owner), std::move(fn));
}

template <class T, class F>
auto weaklyOnMain(T* owner, F fn) {
    return weaklyOnMain(weakFrom(*owner), std::move(fn));
}

}  // namespace plat
