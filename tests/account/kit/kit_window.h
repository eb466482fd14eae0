#pragma once
// The kit tests' stage: a fresh application with one white full-screen key window for a screen
// the caller sets up, and everything dropped again afterwards.
#include <functional>
#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace kit_test {

inline void resetStage() {
    plat::Animator::shared().resetForTesting();
    plat::Application::shared().resetForTesting();
}

// Resets, lets `screen` install the screen, then shows the window.
inline std::shared_ptr<plat::Window> freshStage(const std::function<void()>& screen) {
    resetStage();
    screen();
    auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->setBackgroundColor(plat::Color::whiteColor());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace kit_test
