#pragma once
// TNStampedListVC: a paged list whose every request carries the list state it was made for.
// A first-page request starts a new state (a tab, status or filter change does so); replies of
// an older state, first pages and load-mores alike, are dropped, so the rows on screen always
// belong to the latest choice whatever order the answers arrive in; a dropped load-more gives its
// page number back. Main thread.
#include <cstdint>
#include <string>

#include "account/centre/tn_refresh_view_controller.h"
#include "platform/foundation/json.h"

class TNStampedListVC : public TNRefreshViewController {
public:
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(dataSource().size()); }

    // The state the latest first-page request was made for.
    std::uint64_t listState() const { return state_; }

    // Whether the key window has a bottom safe-area inset (a phone without a home button).
    static bool keyWindowHasBottomInset();

protected:
    virtual std::string listPath() const = 0;
    virtual plat::Json listParameters(std::int32_t pagecode) const = 0;
    virtual TNPagedList::ReplyKeys replyKeys() const { return {}; }
    // Called when a first page of the current state was accepted (its rows are in place).
    virtual void firstPageTaken() {}
    // Called as a first-page request leaves, after the state advanced.
    virtual void firstPageAsked() {}
    // The navigation title, sized to fit; `right` (when given) becomes the bar's right button.
    void setPageTitle(const std::string& title, const std::shared_ptr<plat::View>& right = nullptr);
    // The row the dictionary key `key` names with `value`, or -1.
    long rowNamed(const char* key, const std::string& value) const;

private:
    std::uint64_t state_ = 0;
    bool moreInFlight_ = false;  // a load-more of the current state is on the wire
};
