/*
 * Shows the income and spending records of one of three balances, chosen by `isPtb_` and
 * `isStars_`. The tab picks the endpoint in `url_` and the filter menu picks the number in
 * `flag_`; both must be set before the first-page request that follows each change. That request
 * comes from the stamped base list, so answers for an earlier tab or filter are dropped. Loading
 * runs in a fixed order: the base view, the header's views, then the setup that fills them and
 * sends the first request.
 */
#include "account/centre/tn_su_bill_vc.h"

#include "account/centre/tn_list_cells.h"
#include "account/core/account_endpoints.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"

namespace {

using TNListCells::text;

// The order matters: an entry's position plus one is sent as "screen". In this list "金币兑换" stands
// at index 1 and is sent as 2, so entries must not be reordered on their own.
const std::vector<std::string> kDjqIncome{"后台代充", "金币兑换", "渠道代充"};
const std::vector<std::string> kDjqSpending{"游戏充值", "代理撤回"};
const std::vector<std::string> kStarsIncome{"后台发放", "金币兑换"};

std::string moneyText(const plat::Json& row) { return text(row, "money"); }

}  // namespace

// ---- TNSuBillCell ----

TNSuBillCell::TNSuBillCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(plat::Color::whiteColor());
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    auto time = TNListCells::label(12, plat::FontWeight::Regular, "#666666");
    auto num = TNListCells::label(15, plat::FontWeight::Semibold, "#333333");
    num->setTextAlignment(plat::TextAlignment::Center);
    auto ext = TNListCells::label(12, plat::FontWeight::Regular, TNPalette::kQuietText);
    ext->setTextAlignment(plat::TextAlignment::Right);
    auto line = std::make_shared<plat::View>();
    line->setBackgroundColor(plat::Color::rgb255(240, 240, 240));
    // The divider has no member of its own; `layoutSubviews` finds it again by this tag.
    line->setTag(99);
    for (const std::shared_ptr<plat::View>& v :
         std::initializer_list<std::shared_ptr<plat::View>>{time, num, ext, line}) {
        contentView()->addSubview(v);
    }
    timeL_ = time;
    numL_ = num;
    extL_ = ext;
}

std::shared_ptr<TNSuBillCell> TNSuBillCell::fromNib() { return DERIRFromNib<TNSuBillCell>(); }

// Leaves the amount alone, because its sign is known only to `setIsGet`.
void TNSuBillCell::setDic(const plat::Json& dic) {
    PLAT_REQUIRE_MAIN_THREAD();
    dic_ = dic;
    timeL()->setText(text(dic, "time"));
    extL()->setText(text(dic, "remark"));
}

// Takes the amount from `dic_`, so it must follow `setDic`; called earlier on a reused cell it
// would show the previous row's money.
void TNSuBillCell::setIsGet(bool isGet) {
    isGet_ = isGet;
    numL()->setText(std::string(isGet ? "+" : "-") + moneyText(dic_));
    numL()->setTextColor(UIColorRQExtention::colorWithHexString(isGet ? TNPalette::kGainOrange : "#4958A7"));
}

// The three columns share the width inside 12-point margins as 42, 22 and 36 percent. A content
// width of 324 leaves 300, split into 126, 66 and 108.
void TNSuBillCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    const double w = b.width() - 24;
    timeL()->setFrame({12, 0, w * 0.42, b.height()});
    numL()->setFrame({12 + w * 0.42, 0, w * 0.22, b.height()});
    extL()->setFrame({12 + w * 0.64, 0, w * 0.36, b.height()});
    if (auto line = contentView()->viewWithTag(99)) line->setFrame({12, b.height() - 0.5, w, 0.5});
}

// ---- TNSuBillVC ----

std::shared_ptr<TNSuBillVC> TNSuBillVC::fromScene() { return std::make_shared<TNSuBillVC>(); }

void TNSuBillVC::makeScene() {
    bgView_ = std::make_shared<plat::View>();
    bgView_->setBackgroundColor(plat::Color::whiteColor());
    UIViewExtension::setLayerCornerRadius(*bgView_, 8);
    showL_ = TNListCells::label(13, plat::FontWeight::Regular, TNPalette::kQuietText);
    showL_->setTextAlignment(plat::TextAlignment::Right);
    bgView_->addSubview(showL_);
    auto weak = plat::weakFrom(*this);
    // The helper captures by reference but is used only inside this method. The click handler it
    // installs outlives the call and therefore captures the page weakly, so the buttons do not
    // keep their own page alive.
    auto tab = [&](const char* title, const char* id) {
        auto b = std::make_shared<plat::Button>();
        b->setTitle(std::string(title));
        b->setTitleColor(UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
        b->setTitleColor(UIColorRQExtention::colorWithHexString("#4958A7"), plat::control_state::Selected);
        b->titleLabel().setFont(plat::Font::systemFont(15, plat::FontWeight::Medium));
        b->setAccessibilityIdentifier(id);
        b->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, [](TNSuBillVC& self, plat::Control& c) {
                         self.doTypeBtnClick(static_cast<plat::Button&>(c));
                     }));
        bgView_->addSubview(b);
        return b;
    };
    oneBtn_ = tab("收入", "bill_income");
    twoBtn_ = tab("支出", "bill_spending");
    indicator_ = std::make_shared<plat::View>(plat::Rect{0, 0, 30, 3});
    indicator_->setBackgroundColor(UIColorRQExtention::colorWithHexString("#4958A7"));
    UIViewExtension::setLayerCornerRadius(*indicator_, 1.5);
    bgView_->addSubview(indicator_);
}

void TNSuBillVC::viewDidLoad() {
    TNStampedListVC::viewDidLoad();
    // Has to come before `_initUI`, which uses the label, the tabs and the header view without
    // checking them.
    makeScene();
    view()->addSubview(bgView_);
    _initUI();
}

void TNSuBillVC::_initUI() {
    view()->setBackgroundColor(plat::Color::rgb255(250, 250, 250));
    // `isPtb_` wins if both flags are set, and with neither the page shows vouchers. The flags are
    // read here and again on each tab change, so they must be set before the view loads.
    if (isPtb_) {
        showL_->setText("平台币");
        setPageTitle("平台币明细");
        // An empty list means no filter: the menu is then never created here, and `flag_` stays at
        // 1.
        menuArr_.clear();
        url_ = std::string(account_path::kGetPtbLog);
    } else if (isStars_) {
        showL_->setText("星币");
        setPageTitle("星币明细");
        menuArr_ = kStarsIncome;
        url_ = std::string(account_path::kGetStarCoinLog);
    } else {
        showL_->setText("代金券");
        setPageTitle("代金券明细");
        menuArr_ = kDjqIncome;
        url_ = std::string(account_path::kGetDjqLog);
    }
    nowBtn_ = oneBtn_;
    oneBtn_->setSelected(true);
    // The filter number counts from 1, so this is the first entry, matching the title given to the
    // menu below.
    flag_ = 1;
    if (!menuArr_.empty()) {
        menu()->setTitle(menuArr_.front());
        bgView_->addSubview(menu());
    }
    tableView()->setBackgroundColor(plat::Color::clear());
    TNListCells::registerNib<TNSuBillCell>(*tableView(), TNSuBillCell::kNibName, "TNSuBillCell");
    tableViewDidTriggerHeaderRefresh();
}

void TNSuBillVC::viewWillLayoutSubviews() {
    TNStampedListVC::viewWillLayoutSubviews();
    const plat::Rect b = view()->bounds();
    // The header starts 10 points under this value. With 64 it spans 74 to 154, and the table
    // starts at 159.
    const double top = keyWindowHasBottomInset() ? 88 : 64;
    // The scene's header: the filter and the currency on one line, the two tabs under it.
    bgView_->setFrame({16, top + 10, b.width() - 32, 80});
    const double w = bgView_->bounds().width();
    showL_->setFrame({w - 112, 0, 100, 30});
    oneBtn_->setFrame({0, 34, w / 2, 40});
    twoBtn_->setFrame({w / 2, 34, w / 2, 40});
    indicator_->setFrame({0, 74, 30, 3});
    // The indicator's frame is first set at the left edge and then centred under the selected tab,
    // keeping its own height. Before a tab is chosen it stays at the left.
    if (auto now = nowBtn()) indicator_->setCenter({now->center().x, indicator_->center().y});
    const double y = bgView_->frame().maxY() + 5;
    tableView()->setFrame({16, y, b.width() - 32, b.height() - y});
}

// Created on first use. The title given here is a placeholder, since both callers set the first
// entry of the current list straight away.
const std::shared_ptr<plat::DropdownMenu>& TNSuBillVC::menu() {
    if (!menu_) {
        menu_ = TNListCells::filterMenu(*this, {0, 0, 100, 30}, "后台代充", plat::Color::whiteColor(),
                                        plat::Color::rgb255(240, 240, 240));
    }
    return menu_;
}

std::string TNSuBillVC::dropdownMenuTitleForOptionAtIndex(plat::DropdownMenu&, long index) {
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one. Any index outside the list gives an empty title.
    return index >= 0 && static_cast<std::size_t>(index) < menuArr_.size() ? menuArr_[static_cast<std::size_t>(index)]
                                                                           : "";
}

void TNSuBillVC::dropdownMenuDidSelectOptionAtIndexOptionTitle(plat::DropdownMenu&, long index, const std::string&) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Turns the zero-based row into the one-based filter: choosing the third entry gives 3.
    flag_ = index + 1;
    tableViewDidTriggerHeaderRefresh();
}

void TNSuBillVC::doTypeBtnClick(plat::Button& button) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto old = nowBtn();
    // Pressing the selected tab again changes nothing and sends no request, so the chosen filter
    // survives.
    if (old.get() == &button) return;
    indicator_->setCenter({button.center().x, indicator_->center().y});
    if (old) old->setSelected(false);
    button.setSelected(true);
    nowBtn_ = std::static_pointer_cast<plat::Button>(button.shared_from_this());
    const bool income = &button == oneBtn_.get();
    bool shown = true;
    if (isPtb_) {
        url_ = std::string(income ? account_path::kGetPtbLog : account_path::kPayPtbLog);
        shown = false;
    } else if (isStars_) {
        url_ = std::string(income ? account_path::kGetStarCoinLog : account_path::kPayStarCoinLog);
        // Spending has no filter for this balance, so the old entries stay in place behind a
        // hidden menu.
        if (income) menuArr_ = kStarsIncome;
        shown = income;
    } else {
        url_ = std::string(income ? account_path::kGetDjqLog : account_path::kPayDjqLog);
        menuArr_ = income ? kDjqIncome : kDjqSpending;
    }
    if (menu_) {
        // An open menu is closed before it is hidden or given another title, so its list does not
        // stay open over the new tab.
        if (menu_->isOpen()) menu_->hideDropDown();
        menu_->setHidden(!shown);
    }
    // `menuArr_` is empty only for the balance without a filter, and this test keeps `menu()` from
    // creating a menu for it.
    if (!menuArr_.empty()) menu()->setTitle(menuArr_.front());
    // The old number belonged to the other tab's list. Going from the third income entry to a
    // spending list of two would otherwise ask for filter 3.
    flag_ = 1;
    tableViewDidTriggerHeaderRefresh();
}

// The page number comes from the base list, 1 for a refresh or the advanced counter for a
// load-more. The filter is read when the request is built, so a load-more uses the one now
// selected.
plat::Json TNSuBillVC::listParameters(std::int32_t pagecode) const {
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->userName(), "username");
    setObjectForField(p, store->appID(), "appid");
    p["type"] = "ios";
    p["screen"] = flag_;
    p["pagecode"] = pagecode;
    return p;
}

std::shared_ptr<plat::TableViewCell> TNSuBillVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNSuBillCell>(table.dequeueReusableCell("TNSuBillCell", path));
    if (!cell) cell = TNSuBillCell::fromNib();
    cell->setDic(dataSource().at(static_cast<std::size_t>(path.row)));
    // The sign comes from `rowsIncome_`, not from the selected tab. This call must stay after
    // `setDic`, which supplies the amount.
    cell->setIsGet(rowsIncome_);
    return cell;
}
