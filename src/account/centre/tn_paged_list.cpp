/*
 * Turns page replies into rows, counters and refresh-control states for one table. A first page
 * goes through takeFirstPage, while a load-more starts with advanceForMore and ends in
 * takeNextPage or failNextPage, which must follow it because they judge or undo the advanced
 * counter. These paths end in finish, which updates the table and its controls in a later
 * main-queue turn. Callers can therefore still bring data derived from the rows up to date after a
 * take method returns.
 */
#include "account/centre/tn_paged_list.h"

#include <limits>

#include "account/kit/dwo_message.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_list.h"
#include "platform/ui/refresh_control.h"

namespace {

// With container "c", the key "lists" becomes the path "c.lists"; with an empty container it stays
// "lists".
std::string keyIn(const TNPagedList::ReplyKeys& keys, const std::string& key) {
    return keys.container.empty() ? key : keys.container + "." + key;
}

}  // namespace

TNPagedList::TNPagedList(std::weak_ptr<plat::ViewController> owner, std::function<void()> header,
                         std::function<void()> footer)
    : owner_(std::move(owner)), header_(std::move(header)), footer_(std::move(footer)) {}

std::shared_ptr<plat::TableView> TNPagedList::tableToChange(bool show, bool& shown) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (show == shown) return nullptr;
    // The flag is recorded even when no table is set, and a later call with the same value then
    // returns at the check above. The table therefore has to be set before a control is switched
    // on.
    shown = show;
    return table_.lock();
}

std::function<void()> TNPagedList::runs(std::function<void()> TNPagedList::*action) {
    // The table holds the control and the control holds this closure, so the list is captured
    // weakly. The member is looked up when the control fires, not when the closure is made.
    return [weak = weak_from_this(), action] {
        if (auto self = weak.lock(); self && (*self).*action) ((*self).*action)();
    };
}

void TNPagedList::setShowRefreshHeader(bool show) {
    auto table = tableToChange(show, showRefreshHeader_);
    if (!table) return;
    if (!show) return table->setRefreshHeader(nullptr);
    auto header = std::make_shared<plat::RefreshHeader>();
    header->setRefreshingAction(runs(&TNPagedList::header_));
    header->setStateLabelHidden(true);
    header->setAccessibilityIdentifier(kHeaderAccessibilityId);
    table->setRefreshHeader(header);
}

void TNPagedList::setShowRefreshFooter(bool show) {
    auto table = tableToChange(show, showRefreshFooter_);
    if (!table) return;
    if (!show) return table->setRefreshFooter(nullptr);
    auto footer = std::make_shared<plat::RefreshAutoFooter>();
    footer->setRefreshingAction(runs(&TNPagedList::footer_));
    footer->setNoMoreDataTitle(kNoMoreDataTitle);
    table->setRefreshFooter(footer);
    footer->setAccessibilityIdentifier(kFooterAccessibilityId);
}

bool TNPagedList::isHeaderRefreshing() const {
    auto table = table_.lock();
    return table && table->refreshHeader() && table->refreshHeader()->isRefreshing();
}

bool TNPagedList::isFooterRefreshing() const {
    auto table = table_.lock();
    return table && table->refreshFooter() && table->refreshFooter()->isRefreshing();
}

void TNPagedList::finish(bool header, bool reload) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Locking the owner here keeps the page alive until the block has run; the table is still
    // looked up weakly inside it.
    plat::mainQueue().async([self = shared_from_this(), owner = owner_.lock(), header, reload] {
        auto table = self->table_.lock();
        if (!table) return;
        if (reload) table->reloadData();
        // The counters are read when the block runs, after the caller has stored them. Page 1 of 3
        // leaves the footer loading, while page 3 of 3, or 0 of 0 after missing counters, ends it
        // with no more data.
        const bool more = self->page_ < self->totalPage_;
        const auto& footer = table->refreshFooter();
        if (header) {
            if (const auto& h = table->refreshHeader()) h->endRefreshing();
            // A first load that fails has not switched the footer on, so there is nothing more to
            // settle.
            if (!self->showRefreshFooter_ || !footer) return;
            if (more) {
                footer->resetNoMoreData();
            } else {
                footer->endRefreshingWithNoMoreData();
            }
        } else if (footer) {
            if (more) {
                footer->endRefreshing();
            } else {
                footer->endRefreshingWithNoMoreData();
            }
        }
    });
}

bool TNPagedList::statusAccepted(const std::optional<plat::Json>& reply) {
    if (!reply || !reply->is_object()) return false;
    // A reply without a status counts as accepted, so its rows and counters are judged on their
    // own.
    if (!reply->contains("a")) return true;
    return plat::int64At(*reply, "a") == 1;
}

std::optional<std::int32_t> TNPagedList::counter(const plat::Json& reply, const std::string& keyPath) {
    const auto value = plat::int64At(reply, keyPath);
    // The range is checked before the narrowing cast: 2147483648 gives no value instead of
    // wrapping to a negative page.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

bool TNPagedList::takeFirstPage(const std::optional<plat::Json>& reply, Rows& rows, const ReplyKeys& keys,
                                const std::shared_ptr<plat::View>& messageView) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!statusAccepted(reply)) {
        if (reply && reply->is_object())
            DWOMessage::showMessage(plat::stringAt(*reply, "b"), messageView);
        else
            plat::logWarning("account", "list reply is not an object");
        finish(true, false);
        return false;
    }
    // Rows are cleared only after acceptance. An accepted reply without the rows key therefore
    // leaves an empty list, not the old one.
    rows.clear();
    if (const auto* list = plat::findKeyPath(*reply, keyIn(keys, keys.rows))) plat::appendReplyList(*list, rows);
    page_ = counter(*reply, keyIn(keys, keys.nowPage)).value_or(0);
    totalPage_ = counter(*reply, keyIn(keys, keys.totalPage)).value_or(0);
    setShowRefreshFooter(true);
    finish(true, true);
    return true;
}

std::int32_t TNPagedList::advanceForMore() {
    // The guard stops at the largest 32-bit value, since signed overflow is undefined.
    if (page_ < std::numeric_limits<std::int32_t>::max()) ++page_;
    return page_;
}

bool TNPagedList::takeNextPage(const std::optional<plat::Json>& reply, Rows& rows, const ReplyKeys& keys) {
    PLAT_REQUIRE_MAIN_THREAD();
    const plat::Json* list = statusAccepted(reply) ? plat::findKeyPath(*reply, keyIn(keys, keys.rows)) : nullptr;
    const auto now = statusAccepted(reply) ? counter(*reply, keyIn(keys, keys.nowPage)) : std::nullopt;
    // An absent counter also differs from page_, so it is refused like a wrong one. After page 2
    // the list asks for 3: a reply reporting 3 is appended, one reporting 2 is dropped and page_
    // returns to 2. The total stays as the first page set it.
    if (!list || !list->is_array() || now != page_) {
        plat::logWarning("account", "load-more reply without the page asked for; the page will be asked again");
        failNextPage();
        return false;
    }
    plat::appendReplyList(*list, rows);
    finish(false, true);
    return true;
}

void TNPagedList::failNextPage() {
    // Undoes advanceForMore without going below 0, the value before the first load.
    if (page_ > 0) --page_;
    finish(false, false);
}
