#pragma once
// The guides tab's tests: the centre opened on "攻略" against the simulator, its two pages and the
// review thread at hand, and a request's form field.
#include <string>

#include "account/centre/tn_ping_vc.h"
#include "account/centre/tn_su_strategy_vc.h"
#include "welfare_fixture.h"

namespace centre_test {

class ReviewsTest : public WelfareTest {
protected:
    std::shared_ptr<TNSuStrategyVC> openGuides() {
        auto tabs = openCentre();
        tabs->setSelectedIndex(3);
        settle();
        nav = std::dynamic_pointer_cast<plat::NavigationController>(tabs->viewControllers()[3]);
        guides = std::dynamic_pointer_cast<TNSuStrategyVC>(nav->viewControllers().front());
        return guides;
    }
    std::shared_ptr<TNPingVC> openReviews() {
        openGuides();
        ui.tap(*guides->segmentButton(1));
        settle();
        return reviews();
    }
    std::shared_ptr<TNStrategyVC> guideList() const {
        return std::dynamic_pointer_cast<TNStrategyVC>(guides->childViewControllers().at(0));
    }
    std::shared_ptr<TNPingVC> reviews() const {
        return std::dynamic_pointer_cast<TNPingVC>(guides->childViewControllers().at(1));
    }
    std::shared_ptr<plat::ViewController> topPage() const { return nav->viewControllers().back(); }
    static std::string field(const opsim::SimRequest& r, const std::string& name) {
        for (const auto& [k, v] : r.params) {
            if (k == name) return v;
        }
        return "<none>";
    }
    // Types into a page's comment bar (focusing it first) and presses its send button.
    void send(TNPingListVC& page, const std::string& text) {
        auto bar = page.inputView();
        ui.tap(*bar->textView());
        if (!text.empty()) bar->textView()->insertText(text);
        ui.layout();
        ui.tap(*bar->sendBtn());
        settle();
    }
    // Sends as above with animations on the clock, so the toasts it shows are still there to read.
    std::vector<std::string> sendForToasts(TNPingListVC& page, const std::string& text) {
        plat::Animator::setCompletesImmediately(false);
        send(page, text);
        auto shown = toasts();
        plat::Animator::setCompletesImmediately(true);
        env.advance(std::chrono::seconds(3));
        return shown;
    }
    std::shared_ptr<TNSuStrategyVC> guides;
    std::shared_ptr<plat::NavigationController> nav;
};

}  // namespace centre_test
