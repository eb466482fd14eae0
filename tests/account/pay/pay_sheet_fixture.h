#pragma once
// The pay sheet against the simulator's account server: a white key window whose root page
// presents the sheet, the player signed in, the offered ways, discount, balances and vouchers set
// in the simulator's state, and waits on what the sheet shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/core/account_sim_fixture.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/kit/dwo_message.h"
#include "account/pay/tn_new_pay_vc.h"
#include "account/pay/tn_pay_notice_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/ui_driver.h"

namespace pay_test {

inline const plat::Json kAllWays =
    plat::Json::array({{{"z", 1}}, {{"z", 2}}, {{"z", 3}}, {{"z", 4}}, {{"z", 5}}, {{"z", 6}}, {{"z", 10}}});

class PaySheetTest : public test::AccountSimTest {
protected:
    bool usesKeyring() const override { return false; }

    void SetUp() override {
        test::AccountSimTest::SetUp();
        plat::Animator::setCompletesImmediately(true);
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        ShareVale::sharedInstance()->setIsHideSuspend(false);
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->setBackgroundColor(plat::Color::whiteColor());
        root = std::make_shared<plat::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        TNNewPayVC::registerScenes();
        env.runUntilIdle();
    }
    void TearDown() override {
        if (auto sheet = openSheet()) sheet->popAction();
        env.runUntilIdle();
        root.reset();
        window.reset();
        plat::Animator::setCompletesImmediately(false);
    }

    // The offered ways, the discount (null: the answer leaves it out) and the player's vouchers.
    void setOffer(const plat::Json& ways, const plat::Json& discount = "1.00") {
        sim_->withState([&](plat::Json& state) {
            state["account"]["payWays"] = ways;
            state["account"]["payDiscount"] = discount;
        });
    }
    void setVouchers(const plat::Json& vouchers) {
        sim_->withState([&](plat::Json& state) { state["account"]["coupons"]["player01"] = vouchers; });
    }

    std::shared_ptr<TNNewPayVC> openSheet() const {
        auto nav = std::dynamic_pointer_cast<TNBaseNav>(root ? root->presentedViewController() : nullptr);
        return nav ? std::dynamic_pointer_cast<TNNewPayVC>(nav->topViewController()) : nullptr;
    }

    // Opens the sheet for `amount` and waits for the pay-way answer to be shown.
    std::shared_ptr<TNNewPayVC> open(const std::string& amount, const std::string& product = "60元宝") {
        TNNewPayVC::loadToPayVCWithroleid("r1", "s1", amount, "CP-1", product, "六十元宝", {}, {});
        env.runUntil([&] { return openSheet() && !openSheet()->remainPtbL()->text().empty(); },
                     std::chrono::seconds(30), "pay-way answer");
        return openSheet();
    }
    void close() {
        if (auto sheet = openSheet()) sheet->popAction();
        env.runUntilIdle();
    }
    // A usable voucher, as the picker hands it to the sheet.
    static TNCouponsModel voucher(const char* cid, const char* payMoney, const char* couponMoney) {
        TNCouponsModel model;
        model.cid = cid;
        model.pay_money = payMoney;
        model.coupon_money = couponMoney;
        model.av = "1";
        return model;
    }
    // Opens the sheet with blocks that write what they hear into `outcomes`.
    std::shared_ptr<TNNewPayVC> openRecording(const std::string& amount, const plat::Json& ways = kAllWays,
                                              const plat::Json& discount = "0.85") {
        setOffer(ways, discount);
        TNNewPayVC::loadToPayVCWithroleid(
            "r1", "s1", amount, "CP-1", "60元宝", "六十元宝",
            [this](const std::string& message, const std::string& money) {
                outcomes.push_back("success|" + message + "|" + money);
            },
            [this](const std::string& message, const std::string& code, const std::string& money) {
                outcomes.push_back("failure|" + message + "|" + code + "|" + money);
            });
        env.runUntil([&] { return openSheet() && !openSheet()->remainPtbL()->text().empty(); },
                     std::chrono::seconds(30), "pay-way answer");
        return openSheet();
    }
    std::vector<opsim::SimRequest> requestsTo(const std::string& route) {
        std::vector<opsim::SimRequest> out;
        for (auto& request : sim_->requests()) {
            if (request.route == route) out.push_back(std::move(request));
        }
        return out;
    }
    // The sheet's notice while it is on the window, else null.
    std::shared_ptr<TNPayNoticeView> shownNotice() const {
        auto notice = std::dynamic_pointer_cast<TNPayNoticeView>(
            ui.findByAccessibilityId(TNPayNoticeView::kCancelAccessibilityId)
                ? ui.findByAccessibilityId(TNPayNoticeView::kCancelAccessibilityId)->superview()
                : nullptr);
        return notice && notice->window() ? notice : nullptr;
    }
    std::string price() const { return openSheet()->realMoneyL()->text(); }
    std::string discountText() const { return openSheet()->discountL()->text(); }

    test::UiDriver ui;
    std::vector<std::string> outcomes;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::ViewController> root;
};

}  // namespace pay_test
