#pragma once
// A button that counts down whole seconds on the main run loop (the one clock): started with a
// number of seconds, it asks for a title at every tick with the seconds left, and at the end for
// a finish title, which it shows enabled again. The button's enabled state is otherwise the
// caller's. Starting again restarts the count; a button that goes away stops counting. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/timer.h"
#include "platform/ui/button.h"

namespace plat {

class CountdownButton : public Button {
public:
    // Gets the button and the seconds left (from N - 1 down to 1); answers the title to show.
    using TickTitle = std::function<std::string(CountdownButton&, int secondsLeft)>;
    // Gets the button and the seconds it counted; answers the title to show.
    using FinishTitle = std::function<std::string(CountdownButton&, int seconds)>;

    CountdownButton();
    explicit CountdownButton(const Rect& frame);
    ~CountdownButton() override;
    PLAT_CLASS_NAME("CountdownButton")

    void setTickTitle(TickTitle block) { tickTitle_ = std::move(block); }
    void setFinishTitle(FinishTitle block) { finishTitle_ = std::move(block); }

    // One tick a second from now; after `seconds` ticks the finish title shows and the button is
    // enabled. Zero or fewer seconds finish at once.
    void startCountDownWithSecond(int seconds);
    // Stops without the finish title.
    void stopCountDown();
    bool isCountingDown() const { return timer_ != nullptr; }
    int secondsLeft() const { return secondsLeft_; }

private:
    void tick();
    void finish();
    TickTitle tickTitle_;
    FinishTitle finishTitle_;
    std::shared_ptr<RunLoopTimer> timer_;
    int seconds_ = 0;
    int secondsLeft_ = 0;
};

}  // namespace plat
