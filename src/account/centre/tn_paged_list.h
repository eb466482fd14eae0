#pragma once
// TNPagedList: the paging contract the user centre's lists share (TNRefreshViewController holds
// one; TNServerVC, a plain page, holds its own): the two page counters, the pull-down header and
// the load-more footer on the list's table, the reading of a page reply and the finish rule.
//
// Pages count from 1; `page` is 0 before the first load. A first page replaces the rows and sets
// both counters from the reply; a load-more asks for `page` + 1. A load-more is kept only when
// the reply is accepted and reports the page that was asked for with a row array; otherwise (or
// on a transport failure) the counter steps back, so the next load-more asks for the same page
// again and no page is skipped or shown twice. A reply carrying a status ("a") other than 1 is
// refused: on a first page its message ("b") shows over the list, the rows stay.
//
// finish(header, reload) runs later on the main queue, keeping the list alive until then:
// reload → the table reloads; header → the header ends, and an installed footer loads again
// when page < totalPage, else shows "已全部加载完毕"; not header → the footer ends, into its
// no-more-data state unless page < totalPage. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class TNPagedList : public std::enable_shared_from_this<TNPagedList> {
public:
    static constexpr const char* kHeaderAccessibilityId = "refresh_header";
    static constexpr const char* kFooterAccessibilityId = "refresh_footer";
    static constexpr const char* kNoMoreDataTitle = "已全部加载完毕";

    // Where a reply carries its rows and counters: at the top level (empty prefix) or inside "c".
    struct ReplyKeys {
        std::string container;
        std::string rows = "lists";
        std::string nowPage = "now_page";
        std::string totalPage = "total_page";
    };

    // `owner` is kept alive by queued finishes; `header` and `footer` are the list's two requests.
    TNPagedList(std::weak_ptr<plat::ViewController> owner, std::function<void()> header, std::function<void()> footer);

    // For a list page with the two requests tableViewDidTriggerHeaderRefresh and ...FooterRefresh.
    template <class List>
    static std::shared_ptr<TNPagedList> forList(List& list) {
        std::weak_ptr<plat::ViewController> weak = list.weak_from_this();
        auto call = [weak](bool header) {
            auto page = std::dynamic_pointer_cast<List>(weak.lock());
            if (!page) return;
            if (header)
                page->tableViewDidTriggerHeaderRefresh();
            else
                page->tableViewDidTriggerFooterRefresh();
        };
        return std::make_shared<TNPagedList>(
            weak, [call] { call(true); }, [call] { call(false); });
    }

    void setTable(const std::shared_ptr<plat::TableView>& table) { table_ = table; }
    std::shared_ptr<plat::TableView> table() const { return table_.lock(); }

    bool showRefreshHeader() const { return showRefreshHeader_; }
    void setShowRefreshHeader(bool show);
    bool showRefreshFooter() const { return showRefreshFooter_; }
    void setShowRefreshFooter(bool show);
    // Without a control: false.
    bool isHeaderRefreshing() const;
    bool isFooterRefreshing() const;

    std::int32_t page() const { return page_; }
    void setPage(std::int32_t page) { page_ = page; }
    std::int32_t totalPage() const { return totalPage_; }
    void setTotalPage(std::int32_t total) { totalPage_ = total; }

    void finish(bool header, bool reload);

    // ---- The reply paths ----
    // The rows of the reply as the list keeps them (whatever the array held, in order).
    using Rows = std::vector<plat::Json>;
    // A first-page reply: accepted → rows replaced, counters set, footer on, finish(YES, YES);
    // refused → its message over `messageView`, finish(YES, NO). Answers whether it was accepted.
    bool takeFirstPage(const std::optional<plat::Json>& reply, Rows& rows, const ReplyKeys& keys,
                       const std::shared_ptr<plat::View>& messageView);
    // The first page's transport failure: finish(YES, NO).
    void failFirstPage() { finish(true, false); }
    // Before a load-more request: the counter advances; answers the page to ask for.
    std::int32_t advanceForMore();
    // A load-more reply (see above); answers whether its rows were kept.
    bool takeNextPage(const std::optional<plat::Json>& reply, Rows& rows, const ReplyKeys& keys);
    // The load-more's transport failure: the counter steps back, finish(NO, NO).
    void failNextPage();

    // Whether a reply may be read at all: an object, and "a" is 1 when it carries "a".
    static bool statusAccepted(const std::optional<plat::Json>& reply);
    // A counter of the reply, 0 when missing or not an integer within 32 bits.
    static std::optional<std::int32_t> counter(const plat::Json& reply, const std::string& keyPath);

private:
    // The table when `show` changes `shown` (which it then records), else nothing.
    std::shared_ptr<plat::TableView> tableToChange(bool show, bool& shown);
    // Runs the member `action`, if set, while this list lives.
    std::function<void()> runs(std::function<void()> TNPagedList::*action);

    std::weak_ptr<plat::ViewController> owner_;
    std::weak_ptr<plat::TableView> table_;
    std::function<void()> header_;
    std::function<void()> footer_;
    bool showRefreshHeader_ = false;
    bool showRefreshFooter_ = false;
    std::int32_t page_ = 0;
    std::int32_t totalPage_ = 0;
};
