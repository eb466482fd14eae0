#pragma once
// Internal: a view whose layout pass calls back into its controller.
#include <functional>

#include "platform/ui/screen.h"
#include "platform/ui/view.h"

namespace plat::detail {

class ContainerView : public View {
public:
    explicit ContainerView(std::function<void()> onLayout)
        : View(Screen::main().bounds()), onLayout_(std::move(onLayout)) {}
    void layoutSubviews() override {
        if (onLayout_) onLayout_();
    }

private:
    std::function<void()> onLayout_;
};

}  // namespace plat::detail
