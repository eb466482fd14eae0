#pragma once
// A strong hold on a main-queue object (a view, a page) for blocks that may be dropped off the
// main queue: request answers on the transport's queue, countdown entries cancelled on the
// countdown's queue. Whichever copy goes last, wherever, hands its reference to the main queue, so
// the object is never destroyed on another thread.
//
//   viewModel->send(..., [hold = plat::MainHold(self())](const Json& reply) {
//       plat::mainQueue().async([page = hold.get(), reply] { page->show(reply); });
//   });
#include <memory>
#include <utility>

#include "platform/dispatch/queue.h"

namespace plat {

template <class T>
class MainHold {
public:
    explicit MainHold(std::shared_ptr<T> held) : held_(std::move(held)) {}
    MainHold(const MainHold&) = default;
    MainHold(MainHold&&) noexcept = default;
    MainHold& operator=(const MainHold&) = delete;
    MainHold& operator=(MainHold&&) = delete;
    ~MainHold() {
        if (held_) mainQueue().async([held = std::move(held_)] {});
    }
    const std::shared_ptr<T>& get() const { return held_; }

private:
    std::shared_ptr<T> held_;
};

}  // namespace plat
