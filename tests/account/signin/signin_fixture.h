#pragma once
// The sign-in screens' tests: the centre's world (the account store and settings pointed at the
// simulator, a white key window) with the sign-in and centre nibs registered, a 300 × 310 panel
// standing in for the sign-in window's, the toasts shown on a view, and the simulator's account
// state to read and edit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/centre/centre_fixture.h"
#include "account/kit/dwo_message.h"
#include "account/signin/signin_scenes.h"
#include "account_server.h"

namespace signin_test {

class SignInTest : public centre_test::CentreTest {
protected:
    void SetUp() override {
        centre_test::CentreTest::SetUp();
        // The toasts stay on the clock until a test reads them.
        plat::Animator::setCompletesImmediately(false);
        TNUserCentre::registerScenes();
        panel = std::make_shared<plat::View>(plat::Rect{0, 0, 300, 310});
        panel->setBackgroundColor(plat::Color::whiteColor());
        panel->setCenter({window->bounds().width() / 2, window->bounds().height() / 2});
        window->addSubview(panel);
    }
    // The texts of the toasts shown on `view` since the last call.
    std::vector<std::string> toasts(const plat::View& view) {
        std::vector<std::string> out;
        for (auto& box :
             ui.findAll([](const plat::View& v) { return v.accessibilityIdentifier() == DWOMessage::kAccessibilityId; },
                        &view)) {
            for (auto& text : ui.visibleTexts(box.get()))
                out.push_back(text);
            box->removeFromSuperview();
        }
        return out;
    }
    std::size_t requestCount() { return sim_->requests().size(); }
    // Runs until a request past `before` has been answered and its blocks have run.
    void waitForRequest(std::size_t before) {
        ASSERT_TRUE(
            env.runUntil([&] { return sim_->requests().size() > before; }, std::chrono::seconds(30), "request"));
        env.runUntilIdle();
    }
    void tapAndWait(const plat::View& button) {
        const auto before = requestCount();
        ui.tap(button);
        waitForRequest(before);
    }
    // Changes the seeded account state of the simulator.
    void editAccount(const std::function<void(plat::Json& account)>& edit) {
        sim_->withState([&](plat::Json& state) {
            edit(opsim::accountSimState(state));
            return 0;
        });
    }
    plat::Json player(const std::string& name = "player01") { return accountState()["accounts"][name]; }

    std::shared_ptr<plat::View> panel;
};

}  // namespace signin_test
