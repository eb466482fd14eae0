#pragma once
// The welfare hub's tests: the centre opened on its "福利" tab against the simulator, the hub and
// its pages at hand, the requests each list sent, and the wheel that scrolls a list to its end.
#include <string>
#include <vector>

#include "account/centre/tn_activity_vc.h"
#include "account/centre/tn_gift_vc.h"
#include "account/centre/tn_server_vc.h"
#include "account/centre/tn_su_welfare_vc.h"
#include "account/centre/tn_welfare_vc.h"
#include "account/kit/dwo_message.h"
#include "centre_fixture.h"
#include "platform/ui/refresh_control.h"

namespace centre_test {

class WelfareTest : public CentreTest {
protected:
    std::shared_ptr<TNSuWelfareVC> openHub() {
        auto tabs = openCentre();
        tabs->setSelectedIndex(1);
        settle();
        auto nav = std::dynamic_pointer_cast<plat::NavigationController>(tabs->viewControllers()[1]);
        hub = std::dynamic_pointer_cast<TNSuWelfareVC>(nav->viewControllers().front());
        return hub;
    }
    template <class Page>
    std::shared_ptr<Page> child(std::size_t index) const {
        return std::dynamic_pointer_cast<Page>(hub->childViewControllers().at(index));
    }
    // Shows a page by its segment (the scroll view moves, animated) and waits for its replies.
    void showPage(long index) {
        ui.tap(*hub->segmentButton(index));
        settle();
    }
    void settle() {
        env.runUntilIdle();
        env.advance(std::chrono::seconds(1));
        env.runUntilIdle();
    }
    // The texts of the toasts shown since the last call (toasts stay while the clock is kept).
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (auto& box : ui.findAll(
                 [](const plat::View& v) { return v.accessibilityIdentifier() == DWOMessage::kAccessibilityId; })) {
            for (auto& text : ui.visibleTexts(box.get()))
                out.push_back(text);
            box->removeFromSuperview();
        }
        return out;
    }
    // Taps a control inside a page that scrolls, once it is scrolled into view.
    void tapInPage(const plat::View& control) {
        for (plat::View* v = control.superviewPtr(); v; v = v->superviewPtr()) {
            if (auto* scroll = dynamic_cast<plat::ScrollView*>(v)) {
                scroll->scrollRectToVisible(control.convertRectTo(control.bounds(), scroll), false);
                break;
            }
        }
        ui.tap(control);
        settle();
    }
    // Requests sent to an account path since the log was last cleared.
    std::vector<opsim::SimRequest> requestsTo(const std::string& path) {
        std::vector<opsim::SimRequest> out;
        for (auto& r : sim_->requests()) {
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0)
                out.push_back(r);
        }
        return out;
    }
    // Turns the wheel over a list until its end shows, and waits for what that loads.
    void wheelToEnd(const plat::TableView& table) {
        test::UiDriver::scrollWheel(table, {0, 100000});
        settle();
    }
    // Replaces a plain endpoint's answer with a fixed JSON value.
    void answerPlain(const std::string& path, const plat::Json& value) {
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + path,
                    [value](const opsim::SimRequest&, plat::Json&) { return opsim::SimReply::json(value); });
    }
    static plat::RefreshState footerState(const plat::TableView& table) {
        return table.refreshFooter() ? table.refreshFooter()->state() : plat::RefreshState{};
    }

    std::shared_ptr<TNSuWelfareVC> hub;
};

}  // namespace centre_test
