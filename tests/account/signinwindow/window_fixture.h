/*
 * Drives the sign-in window through its controller and records what the two result callbacks hand
 * back. A test calls open, which connects the callbacks to two growing lists, then moves the clock
 * in small steps until the state it needs appears. The helper button, the stored sign-in and the
 * pictures folder slot are process-wide, so SetUp and TearDown bring the button and the folder
 * back around each test. The window must be closed, and its controller released, before the base
 * fixture goes down.
 */
#pragma once
// The sign-in window's tests: the sign-in screens' world with the window opened over the white
// game window, what the caller receives, and the sub-account picker's first row to pick.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/helper/dwo_helper_btn.h"
#include "account/signin/signin_fixture.h"
#include "account/signin/tn_notice_vc.h"
#include "account/signinwindow/tn_login_vc.h"
#include "platform/ui/photo_album.h"
#include "support/temp_dir.h"

namespace window_test {

// The fields stand in the order of the success callback's arguments; all four are strings, so a
// swapped pair would compile and only show as a failed comparison.
struct Success {
    std::string loginTime, userName, sign, rzStatus;
    bool operator==(const Success&) const = default;
};
struct Failure {
    std::string message, code;
    bool operator==(const Failure&) const = default;
};
// Lets a failed EXPECT_EQ print readable values; it has to sit in the namespace of its type for
// gtest to find it.
inline std::ostream& operator<<(std::ostream& out, const Success& s) {
    return out << s.loginTime << " / " << s.userName << " / " << s.sign << " / " << s.rzStatus;
}
inline std::ostream& operator<<(std::ostream& out, const Failure& f) { return out << f.message << " / " << f.code; }

// The seeded account's only sub-account, as the caller must receive it.
inline const Success kSubAccount{"1717243200", "player01_1", "sub-sign-1", "1"};

class WindowTest : public signin_test::SignInTest {
protected:
    // A sign-in keeps the password in the secure store.
    bool usesKeyring() const override { return true; }
    void SetUp() override {
        signin_test::SignInTest::SetUp();
        panel->removeFromSuperview();
        DWOHelperBtn::resetForTesting();
        pictures = album_.path() / "Pictures";
        std::filesystem::create_directories(pictures);
        // The lambda reads pictures when it is called, not when it is installed, and it holds
        // this, so the override must not outlive the fixture.
        folder_.emplace(plat::picturesFolderSlot(),
                        [this]() -> std::optional<std::filesystem::path> { return pictures; });
    }
    void TearDown() override {
        // A test may already have released the controller or lost its window, so both are checked
        // first.
        if (vc && vc->keyWindow()) vc->goBackToPreviousWindow();
        env.advance(std::chrono::seconds(3));
        vc.reset();
        DWOHelperBtn::resetForTesting();
        folder_.reset();
        signin_test::SignInTest::TearDown();
    }

    void open() {
        TNLoginVC::registerScenes();
        vc = TNLoginVC::loadAlterLoginVCResultSuccess(
            [this](const std::string& t, const std::string& u, const std::string& s, const std::string& rz) {
                successes.push_back({t, u, s, rz});
            },
            [this](std::optional<std::string> message, plat::Json code) {
                // An absent message is recorded as an empty string, and the JSON code as text, so
                // a test compares with "-2" and not a number.
                failures.push_back({message.value_or(""), plat::describe(code)});
            });
        ASSERT_NE(vc, nullptr);
        env.runUntilIdle();
    }
    // Runs the clock until `done` holds, answering requests as they come.
    void until(const std::function<bool()>& done, const char* what) {
        // At most 200 steps of 100 ms, so 20 seconds on the clock. Idle work runs before each
        // step, and a condition it fulfils costs no clock time.
        for (int i = 0; i < 200 && !done(); ++i) {
            env.runUntilIdle();
            if (done()) break;
            env.advance(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(done()) << what;
    }
    std::shared_ptr<TNNoticeVC> notice() const {
        for (auto& child : vc->childViewControllers()) {
            if (auto page = std::dynamic_pointer_cast<TNNoticeVC>(child)) return page;
        }
        return nullptr;
    }
    // An attached picker is not enough: without rows there is no first cell to tap.
    bool pickerShown() const {
        auto picker = vc->subNameView();
        return picker->superview() != nullptr && !picker->dataSource().empty() && !vc->loginView()->isHidden();
    }
    // Takes the gates as they come (closing the notice), then picks the first sub-account.
    void passGatesAndPick() {
        until([&] { return notice() != nullptr || pickerShown(); }, "notice or picker");
        if (auto page = notice()) {
            page->doCloseBtnClick();
            until([&] { return pickerShown(); }, "picker");
        }
        auto table = vc->subNameView()->tableView();
        // The table is laid out first so that row 0 has a cell to return.
        table->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        ui.tap(*cell);
        // Any earlier entry ends this wait at once, so a test that picks a second time clears
        // successes before it.
        until([&] { return !successes.empty(); }, "hand-back");
    }
    void storeSignIn(std::uint64_t style, bool notAuto) {
        auto store = ShareVale::sharedInstance();
        store->setUserName(std::string("player01"));
        store->setPassWord(std::string("pass1234"));
        store->setLoginStyle(style);
        store->setIsNotAutoLogin(notAuto);
    }

    std::shared_ptr<TNLoginVC> vc;
    std::vector<Success> successes;
    std::vector<Failure> failures;
    std::filesystem::path pictures;

private:
    // Declared before folder_, so the directory is destroyed after the override that points into
    // it.
    test::TempDir album_;
    std::optional<plat::ServiceSlot<plat::PicturesFolder>::Override> folder_;
};

}  // namespace window_test
