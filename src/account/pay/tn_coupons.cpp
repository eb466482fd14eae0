/*
 * Asks the server for the vouchers that fit an order amount, shows them as cards and passes the
 * chosen one on through a block. viewDidLoad builds the views and then calls loadData; each usable
 * reply entry becomes a model in dataSource_, from which the table fills its cells. A press
 * travels from the cell's button through the cell's block to choose, which calls the picker's own
 * block and dismisses. The amount and that block therefore have to be set before the view loads
 * and before a card is pressed, respectively.
 */
#include "account/pay/tn_coupons.h"

#include "account/centre/user_centre.h"
#include "account/core/account_request.h"
#include "account/core/account_settings.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/pay/pay_look.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_list.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

// A string is returned as it stands; any other value, or a missing key, becomes the text
// plat::describe gives for it, so callers have no separate missing case to handle.
std::string textOf(const plat::Json& dic, std::string_view key) {
    const plat::Json* value = plat::findKey(dic, key);
    return value && value->is_string() ? value->get<std::string>() : plat::describe(value);
}

using TNPayLook::kPayBlue;
using TNPayLook::kPriceRed;
using TNPayLook::makeLabel;

}  // namespace

// Nothing is validated here: an entry with missing keys still yields a model, and later code
// decides by comparing text, as with av == "1".
std::shared_ptr<TNCouponsModel> TNCouponsModel::initWithDictionary(const plat::Json& dic) {
    auto model = std::make_shared<TNCouponsModel>();
    model->gamename = textOf(dic, "gamename");
    model->cid = plat::describe(plat::findKey(dic, "cid"));
    model->coupon_name = textOf(dic, "coupon_name");
    model->pay_money = plat::describe(plat::findKey(dic, "pay_money"));
    model->coupon_money = plat::describe(plat::findKey(dic, "coupon_money"));
    model->av_time = textOf(dic, "av_time");
    model->av = textOf(dic, "av");
    model->gid = textOf(dic, "gid");
    return model;
}

// Builds the views and fixed styling once; the text and enabled state come from setModel, and the
// frames from layoutSubviews. A cell can thus be reused for another voucher without rebuilding
// anything.
TNCouponsCell::TNCouponsCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(plat::Color::clear());
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    bgView_ = std::make_shared<plat::View>();
    bgView_->setBackgroundColor(plat::Color::whiteColor());
    bgView_->layer().setCornerRadius(5);
    bgView_->setClipsToBounds(true);
    stripe_ = std::make_shared<plat::View>();
    stripe_->setBackgroundColor(plat::Color::rgb255(255, 242, 238));
    bgView_->addSubview(stripe_);
    couponsL_ = makeLabel(22, kPriceRed, true);
    couponsL_->setTextAlignment(plat::TextAlignment::Center);
    moneyL_ = makeLabel(11, kPriceRed);
    moneyL_->setTextAlignment(plat::TextAlignment::Center);
    nameL_ = makeLabel(15, plat::Color::rgb255(51, 51, 51), true);
    timeL_ = makeLabel(11, UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
    showL_ = makeLabel(10, plat::Color::whiteColor());
    showL_->setTextAlignment(plat::TextAlignment::Center);
    showL_->setBackgroundColor(UIColorRQExtention::colorWithHexString(TNPalette::kGainOrange));
    showL_->layer().setCornerRadius(3);
    showL_->setClipsToBounds(true);
    btn_ = std::make_shared<plat::Button>();
    btn_->setTitle(std::string("使用"));
    btn_->setTitle(std::string("不可用"), plat::control_state::Disabled);
    btn_->setTitleColor(plat::Color::whiteColor());
    // Dark on the disabled grey, where white would fade into it.
    btn_->setTitleColor(plat::Color::rgb255(68, 68, 68), plat::control_state::Disabled);
    btn_->titleLabel().setFont(plat::Font::systemFont(13));
    btn_->titleLabel().setLineBreakMode(plat::LineBreakMode::WordWrapping);
    btn_->layer().setCornerRadius(5);
    btn_->setClipsToBounds(true);
    UIButtonFillColor::setBackgroundColorForState(*btn_, kPayBlue, plat::control_state::Normal);
    UIButtonFillColor::setBackgroundColorForState(*btn_, plat::Color::rgb255(170, 170, 170),
                                                  plat::control_state::Disabled);
    // The cell owns this button, so the handler captures a bare pointer; a shared one would form a
    // cycle that keeps the cell alive.
    btn_->addTarget(plat::control_event::TouchUpInside, [this](plat::Control&) { btnClick(); });
    for (const auto& view : {couponsL_, moneyL_, nameL_, timeL_, showL_})
        bgView_->addSubview(view);
    // Added apart from the labels because a braced list in a range-for needs a single element
    // type, and the button is not a plat::Label.
    bgView_->addSubview(btn_);
    contentView()->addSubview(bgView_);
}

// Called again whenever the cell is reused, so each voucher-dependent text and the button state is
// set anew. A null model returns early and makes presses do nothing, since btnClick tests model_.
void TNCouponsCell::setModel(std::shared_ptr<TNCouponsModel> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = std::move(model);
    if (!model_) return;
    // Only the exact text "1" enables the button; "0", an empty text or "01" leaves it disabled
    // with its disabled title and grey fill.
    btn_->setEnabled(model_->av == "1");
    nameL_->setText(model_->coupon_name);
    couponsL_->setText(model_->coupon_money + "元");
    // With pay_money "100" and coupon_money "20" the stub reads "20元" above "满100元可用".
    moneyL_->setText("满" + model_->pay_money + "元可用");
    timeL_->setText("有效期:" + model_->av_time);
    btn_->setBackgroundColor(plat::Color::rgb255(40, 144, 249));
    // A gid with a non-zero leading number, such as "1024", is labelled as bound to a game; "0" or
    // a text without a number falls back to 0 and gets the general label.
    showL_->setText(plat::leadingInt64(model_->gid).value_or(0) != 0 ? "专用券" : "通用券");
    setNeedsLayout();
}

void TNCouponsCell::btnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (couponsBlock_ && model_) couponsBlock_(model_);
}

// Places everything from the card's own size, so it works for any row width. For a content area of
// 500 by 100 the card is 480 by 88: the stub takes 96, text starts at 108 and is 480 - 108 - 64 -
// 20 = 288 wide, ending at 396, and the button starts at 404.
void TNCouponsCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    bgView_->setFrame({10, 6, b.width() - 20, b.height() - 12});
    const double w = bgView_->bounds().width(), h = bgView_->bounds().height();
    const double stub = 96;
    stripe_->setFrame({0, 0, stub, h});
    couponsL_->setFrame({4, h / 2 - 26, stub - 8, 30});
    moneyL_->setFrame({4, h / 2 + 6, stub - 8, 16});
    const double textX = stub + 12, btnW = 64;
    const double textW = std::max(0.0, w - textX - btnW - 20);
    showL_->setFrame({textX, 12, 40, 16});
    // The name starts 46 to the right to clear the 40 wide badge plus a gap of 6; the clamp keeps
    // a narrow card from producing a negative width.
    nameL_->setFrame({textX + 46, 10, std::max(0.0, textW - 46), 20});
    timeL_->setFrame({textX, h - 30, textW, 16});
    btn_->setFrame({w - btnW - 12, h / 2 - 15, btnW, 30});
}

// The translucent black root dims what lies behind the picker instead of hiding it.
void TNCouponsVC::loadView() {
    auto root = std::make_shared<plat::View>(plat::Screen::main().bounds());
    root->setBackgroundColor(plat::Color(0, 0, 0, 0.45));
    setView(root);
}

// The order matters at the end: the table needs its cell factory and data source before loadData,
// whose answer reloads it.
void TNCouponsVC::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    couponsView_ = std::make_shared<plat::View>();
    couponsView_->setBackgroundColor(plat::Color::rgb255(244, 245, 249));
    couponsView_->layer().setCornerRadius(10);
    couponsView_->setClipsToBounds(true);
    titleL_ = makeLabel(17, plat::Color::rgb255(51, 51, 51), true);
    titleL_->setText("选择代金券");
    titleL_->setTextAlignment(plat::TextAlignment::Center);
    closeBtn_ = std::make_shared<plat::Button>();
    closeBtn_->setTitle(std::string("关闭"));
    closeBtn_->setTitleColor(plat::Color::rgb255(102, 102, 102));
    closeBtn_->titleLabel().setFont(plat::Font::systemFont(14));
    // The controller owns these buttons through its members, so their handlers hold it weakly to
    // avoid an ownership cycle.
    auto weak = plat::weakFrom(*this);
    closeBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNCouponsVC::doCancel));
    boxBtn_ = std::make_shared<plat::Button>();
    boxBtn_->setTitle(std::string("去盒子领取更多代金券 >"));
    boxBtn_->setTitleColor(kPayBlue);
    boxBtn_->titleLabel().setFont(plat::Font::systemFont(13));
    boxBtn_->setBackgroundColor(plat::Color::whiteColor());
    boxBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNCouponsVC::goToGameBox));
    emptyL_ = makeLabel(14, UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
    emptyL_->setText("暂无可用代金券");
    emptyL_->setTextAlignment(plat::TextAlignment::Center);

    tableView_ = std::make_shared<plat::TableView>();
    tableView_->setBackgroundColor(plat::Color::clear());
    couponsView_->addSubview(titleL_);
    couponsView_->addSubview(closeBtn_);
    couponsView_->addSubview(emptyL_);
    couponsView_->addSubview(tableView_);
    couponsView_->addSubview(boxBtn_);
    view()->addSubview(couponsView_);

    const plat::Rect screen = plat::Screen::main().bounds();
    const auto window = plat::Application::shared().keyWindow();
    const double bottomInset = window ? window->safeAreaInsets().bottom : 0;
    const double version = plat::leadingDouble(plat::systemVersion()).value_or(0);
    // The wider side margin applies only in landscape, on system version 11 or later, with a
    // bottom safe-area inset. A window of 844 by 390 with an inset of 21 gets 40; portrait, no key
    // window or an unreadable version gets 10. It is worked out once, at load.
    left_ = (screen.width() > screen.height() && version >= 11 && bottomInset > 0) ? 40 : 10;

    tableView_->setRowHeight(TNCouponsCell::kRowHeight);
    tableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    tableView_->registerClass(
        [](const std::string& id) {
            auto cell = std::dynamic_pointer_cast<TNCouponsCell>(
                DERIRScenes::sharedInstance().loadNib(TNCouponsCell::kNibName));
            // When the nib gives nothing, or a view of another class, the cell is built in code,
            // so the factory always returns a TNCouponsCell. cellForRowAtIndexPath relies on that
            // for its static cast.
            if (!cell) cell = std::make_shared<TNCouponsCell>();
            cell->setReuseIdentifier(id);
            return cell;
        },
        TNCouponsCell::kNibName);
    tableView_->setContentInset({0, 0, 50, 0});
    // shared_from_this requires that a shared_ptr already owns the controller, so it must be
    // created through one before its view loads. The table receives weak references, because the
    // controller owns the table.
    auto self = std::dynamic_pointer_cast<TNCouponsVC>(shared_from_this());
    tableView_->setDataSource(std::weak_ptr<plat::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<plat::TableViewDelegate>(self));
    loadData();
}

// Sizes the panel to at most 520 by 460. In an 844 by 390 view with left_ 40 and a bottom inset of
// 21, the width is 520 and x is 162; the room is 369, so the height is 349 and y is 10. The table
// then gets 349 - 48 - 44 = 257 between title and bottom button.
void TNCouponsVC::viewDidLayoutSubviews() {
    const plat::Rect b = view()->bounds();
    const double width = std::min(b.width() - 2 * left_, 520.0);
    // Centred in the safe area: its bottom button stays out of the home indicator's zone.
    const plat::EdgeInsets safe = view()->safeAreaInsets();
    const double room = b.height() - safe.top - safe.bottom;
    const double height = std::min(room - 20, 460.0);
    couponsView_->setFrame({(b.width() - width) / 2, safe.top + (room - height) / 2, width, height});
    titleL_->setFrame({60, 0, width - 120, 48});
    closeBtn_->setFrame({width - 60, 0, 56, 48});
    boxBtn_->setFrame({0, height - 44, width, 44});
    tableView_->setFrame({0, 48, width, height - 48 - 44});
    emptyL_->setFrame({0, 48 + 40, width, 24});
    // The empty notice is decided only in this pass, so a change to dataSource_ needs a new layout
    // to show or hide it. It is also visible while the first answer is pending.
    emptyL_->setHidden(!dataSource_.empty());
}

// Appends to dataSource_ without clearing it, so a second call would list the same vouchers twice;
// viewDidLoad makes the one call in this class. A failed request leaves the list as it was.
void TNCouponsVC::loadData() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    const plat::Json parameters = account_request::Params()
                                      .put("z", store->userName())
                                      .put("b", store->appID())
                                      .put("e", store->gameID())
                                      .put("f", store->chanelid())
                                      .put("mm", money_)
                                      .json();
    NetWorkManager::sharedInstance()->POST(
        AccountSettings::current().baseAddress + "pay/getcoupons", parameters,
        plat::weakly(this,
                     [](TNCouponsVC& self, std::optional<plat::Json> answer) {
                         if (!answer) return;
                         // A missing or unreadable code counts as 0 and is treated like a refusal:
                         // the list stays unchanged.
                         if (plat::asInt64(plat::findKey(*answer, "code")).value_or(0) != 1) return;
                         const plat::Json& list = plat::arrayAt(*answer, "data");
                         for (std::size_t i = 0, n = plat::replyListLength(list); i < n; ++i) {
                             // Entries that are not objects are skipped one by one, so a bad entry
                             // does not cost the player the rest of the list.
                             if (list[i].is_object())
                                 self.dataSource_.push_back(TNCouponsModel::initWithDictionary(list[i]));
                         }
                         self.tableView_->reloadData();
                         // reloadData refreshes the rows, but the empty notice is updated by
                         // viewDidLayoutSubviews.
                         self.view()->setNeedsLayout();
                     }),
        [](plat::URLError) {});
}

std::shared_ptr<plat::TableViewCell> TNCouponsVC::cellForRowAtIndexPath(plat::TableView& table,
                                                                        plat::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<TNCouponsCell>(table.dequeueReusableCell(TNCouponsCell::kNibName, indexPath));
    // The row count comes from the same vector, so the index fits as long as each change is
    // followed by reloadData; at() throws on a row beyond the end.
    cell->setModel(dataSource_.at(static_cast<std::size_t>(indexPath.row)));
    // Set on every pass because a dequeued cell may be new. The binding is weak, since the
    // controller owns the table that holds the cells.
    cell->setCouponsBlock(plat::weakly(this, &TNCouponsVC::choose));
    return cell;
}

void TNCouponsVC::choose(const std::shared_ptr<TNCouponsModel>& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    // A second press while the picker fades out must not apply the voucher again.
    if (chosen_ || !model || model->av != "1") return;
    // Set before the block runs, so a press arriving during the block or the dismissal is already
    // turned away. It is not reset, which limits one picker to one choice.
    chosen_ = true;
    if (couponsBlock_) couponsBlock_(model);
    dismissViewControllerAnimated(true);
}

// Leaves without calling the block, so the sheet hears nothing and keeps its present voucher
// state.
void TNCouponsVC::doCancel() {
    PLAT_REQUIRE_MAIN_THREAD();
    dismissViewControllerAnimated(true);
}

// Closes the picker as well, without a choice; vouchers collected outside appear when a new picker
// loads its list.
void TNCouponsVC::goToGameBox() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The address comes from the server: only a web address goes to the system.
    TNUserCentre::openWithSystem(ShareVale::sharedInstance()->iosWapBoxUrl());
    dismissViewControllerAnimated(true);
}
