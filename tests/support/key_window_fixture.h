#pragma once
// The view-tree tests' stage: a 375 × 667 portrait screen at scale 2 with a key window filling it,
// the application and the animator clean before and after, the virtual clock and the UI driver.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/orientation.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace test {

class KeyWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Application::shared().resetForTesting();
        plat::Animator::shared().resetForTesting();
        UiDriver::setScreen({375, 667}, 2, plat::InterfaceOrientation::Portrait);
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        plat::Animator::shared().resetForTesting();
        plat::Application::shared().resetForTesting();
    }

    TestEnv env;
    UiDriver ui;
    std::shared_ptr<plat::Window> window;
};

}  // namespace test
