#pragma once
// The centre's vouchers, bookings, messages and ledgers against the simulator: a page pushed on
// the personal page's navigation stack, a request's form field, replies held back or failed once,
// and what a list shows.
#include <string>
#include <vector>

#include "account/centre/tn_list_cells.h"
#include "account/centre/tn_su_bill_vc.h"
#include "account/centre/tn_su_coupon_vc.h"
#include "account/centre/tn_su_order_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/centre/tn_user_msg_vc.h"
#include "account/kit/derir_scenes.h"
#include "account_server.h"
#include "welfare_fixture.h"

namespace centre_test {

class WalletTest : public WelfareTest {
protected:
    // Toasts fade over the virtual clock, so each stays readable for a settle or two.
    void SetUp() override {
        WelfareTest::SetUp();
        plat::Animator::setCompletesImmediately(false);
    }
    // The centre open on the personal page, its navigation controller at hand.
    std::shared_ptr<TNSuUserVC> openUserPage() {
        auto tabs = openCentre();
        settle();
        nav = std::dynamic_pointer_cast<plat::NavigationController>(tabs->viewControllers()[0]);
        return std::dynamic_pointer_cast<TNSuUserVC>(nav->viewControllers().front());
    }
    template <class Page>
    std::shared_ptr<Page> push(std::shared_ptr<Page> page) {
        if (!nav) openUserPage();
        nav->pushViewController(page, true);
        settle();
        return page;
    }
    template <class Page>
    std::shared_ptr<Page> pushScene(const char* identifier) {
        TNUserCentre::registerScenes();
        return push(std::dynamic_pointer_cast<Page>(
            DERIRScenes::sharedInstance().instantiate(TNUserCentre::kStoryboard, identifier)));
    }
    std::shared_ptr<plat::ViewController> topPage() const { return nav->viewControllers().back(); }

    static std::string field(const opsim::SimRequest& r, const std::string& name) {
        for (const auto& [k, v] : r.params) {
            if (k == name) return v;
        }
        return "<none>";
    }
    static std::vector<std::string> keys(const opsim::SimRequest& r) {
        std::vector<std::string> out;
        for (const auto& [k, v] : r.params)
            out.push_back(k);
        return out;
    }
    // The next request to `path` is answered `ms` late (real time, at the server).
    void answerLate(const std::string& path, int ms = 300) {
        auto late = opsim::Fault::delayed("/account" + std::string(opsim::kAccountBasePath) + path,
                                          std::chrono::milliseconds(ms));
        late.times = 1;
        sim_->addFault(late);
    }
    // The next request to `path` fails at the transport.
    void failOnce(const std::string& path) {
        auto fault = opsim::Fault::dropConnection("/account" + std::string(opsim::kAccountBasePath) + path);
        fault.times = 1;
        sim_->addFault(fault);
    }
    // A scrambled endpoint that answers every request with `value`.
    void answerScrambled(const std::string& path, const plat::Json& value) {
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + path,
                    opsim::scrambledAccountRoute([value](const plat::Json&, plat::Json&) { return value; }));
    }
    void editAccount(const std::function<void(plat::Json& account)>& edit) {
        sim_->withState([&](plat::Json& state) {
            edit(opsim::accountSimState(state));
            return 0;
        });
    }
    // What the rows on screen show, in order (rows of no height are not on screen).
    template <class Cell>
    std::vector<std::string> shown(plat::TableView& table, const std::function<std::string(Cell&)>& read) {
        table.layoutIfNeeded();
        std::vector<std::string> out;
        for (const auto& path : table.indexPathsForVisibleRows()) {
            auto cell = std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath(path));
            if (cell && !cell->isHidden() && table.rectForRowAtIndexPath(path).height() > 0) out.push_back(read(*cell));
        }
        return out;
    }

    std::shared_ptr<plat::NavigationController> nav;
};

}  // namespace centre_test
