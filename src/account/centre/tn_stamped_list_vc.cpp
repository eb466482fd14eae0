/*
 * Sends the list requests and decides which answers still count. Each request captures the value
 * of `state_` at the time it leaves, and its callbacks act only if that value is still current. A
 * first-page request raises the counter, a load-more only copies it. Subclasses supply the path,
 * parameters and reply keys, and are told when a first page leaves and when it is accepted.
 */
#include "account/centre/tn_stamped_list_vc.h"

#include "account/centre/tn_list_cells.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

// Without a key window the answer is false.
bool TNStampedListVC::keyWindowHasBottomInset() {
    auto key = plat::Application::shared().keyWindow();
    return key && key->safeAreaInsets().bottom > 0;
}

void TNStampedListVC::tableViewDidTriggerHeaderRefresh() {
    PLAT_REQUIRE_MAIN_THREAD();
    // For example, if the state goes from 4 to 5, an answer that captured 4 fails the comparison
    // and touches neither rows nor pager.
    const std::uint64_t asked = ++state_;
    // A load-more of the old state will be dropped: its page was never shown, so the counter
    // steps back now rather than skip a page at the next load-more.
    if (moreInFlight_) {
        moreInFlight_ = false;
        // With the counter at 3 for a pending third page, this puts it back to 2. The check keeps
        // it from going below 0.
        if (pager().page() > 0) pager().setPage(pager().page() - 1);
    }
    firstPageAsked();
    auto weak = plat::weakFrom(*this);
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        listPath(), listParameters(1),
        plat::weakly(weak,
                     [asked](TNStampedListVC& self, std::optional<plat::Json> reply) {
                         if (asked != self.state_) return;
                         if (self.pager().takeFirstPage(reply, self.dataSource(), self.replyKeys(), self.view()))
                             self.firstPageTaken();
                     }),
        plat::weakly(weak, [asked](TNStampedListVC& self, plat::URLError) {
            if (asked == self.state_) self.pager().failFirstPage();
        }));
}

void TNStampedListVC::tableViewDidTriggerFooterRefresh() {
    PLAT_REQUIRE_MAIN_THREAD();
    const std::uint64_t asked = state_;
    moreInFlight_ = true;
    auto weak = plat::weakFrom(*this);
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        listPath(), listParameters(pager().advanceForMore()),
        plat::weakly(weak,
                     [asked](TNStampedListVC& self, std::optional<plat::Json> reply) {
                         // A stale answer must leave before the flag is cleared: by now
                         // `moreInFlight_` may stand for a newer load-more, whose page number
                         // would otherwise not be given back on the next refresh.
                         if (asked != self.state_) return;
                         self.moreInFlight_ = false;
                         self.pager().takeNextPage(reply, self.dataSource(), self.replyKeys());
                     }),
        plat::weakly(weak, [asked](TNStampedListVC& self, plat::URLError) {
            if (asked != self.state_) return;
            self.moreInFlight_ = false;
            self.pager().failNextPage();
        }));
}

void TNStampedListVC::setPageTitle(const std::string& title, const std::shared_ptr<plat::View>& right) {
    navTitleL()->setText(title);
    navTitleL()->sizeToFit();
    if (right) {
        auto holder = std::make_shared<plat::View>(right->bounds());
        holder->addSubview(right);
        navigationItem().rightBarButtonItems = {plat::BarButtonItem{"", holder, {}}};
    }
    // The title and button are set even when the page is in no navigation controller; there is
    // then just nobody to tell.
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

long TNStampedListVC::rowNamed(const char* key, const std::string& value) const {
    // The base class offers `dataSource()` only as non-const, hence the cast; the rows are only
    // read. If several rows match, the first one wins.
    auto& rows = const_cast<TNStampedListVC*>(this)->dataSource();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (TNListCells::text(rows[i], key) == value) return static_cast<long>(i);
    }
    return -1;
}
