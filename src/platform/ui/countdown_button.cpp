/*
 * Runs a repeating one-second timer whose callback lowers a counter and asks for a new title until
 * the counter reaches zero. Starting and finishing both go through stopCountDown, so the button
 * has at most one live timer.
 */
#include "platform/ui/countdown_button.h"

#include <chrono>

#include "platform/dispatch/thread_check.h"

namespace plat {

CountdownButton::CountdownButton() = default;

CountdownButton::CountdownButton(const Rect& frame) : Button(frame) {}

CountdownButton::~CountdownButton() {
    if (timer_) timer_->invalidate();
}

void CountdownButton::startCountDownWithSecond(int seconds) {
    PLAT_REQUIRE_MAIN_THREAD();
    stopCountDown();
    seconds_ = seconds;
    secondsLeft_ = seconds;
    if (seconds <= 0) {
        finish();
        return;
    }
    // The run loop holds the timer; the button only weakly, so a removed button stops counting.
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    timer_ = RunLoopTimer::scheduled(std::chrono::seconds(1), true, [weak](const std::shared_ptr<RunLoopTimer>& timer) {
        auto self = std::static_pointer_cast<CountdownButton>(weak.lock());
        if (!self) {
            timer->invalidate();
            return;
        }
        self->tick();
    });
}

void CountdownButton::stopCountDown() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void CountdownButton::tick() {
    // A count of 3 shows titles for 2 and 1; the third tick finishes.
    --secondsLeft_;
    if (secondsLeft_ <= 0) {
        finish();
        return;
    }
    if (tickTitle_) setTitle(tickTitle_(*this, secondsLeft_));
}

void CountdownButton::finish() {
    // The timer goes first, so isCountingDown is already false in the finish block, and a count
    // started there keeps its own timer.
    stopCountDown();
    secondsLeft_ = 0;
    if (finishTitle_) setTitle(finishTitle_(*this, seconds_));
    setEnabled(true);
}

}  // namespace plat
