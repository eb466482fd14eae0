/*
 * Shows the account's sub-accounts in a table and sends the player's changes to the server.
 * loadData fills dataSource_, and each cell is bound to a pointer into that vector, so a tap on
 * the arrow writes the expanded state straight into the entry from which the page then takes the
 * row's height. Adding and renaming do not edit the list themselves: they send a request and, on
 * success, call loadData again. Code that changes dataSource_ has to reload the table right after,
 * because bound cells still point at the old entries.
 */
#include "account/centre/tn_su_sub_name_vc.h"

#include <algorithm>

#include "account/centre/tn_su_form_view.h"
#include "account/core/account_request.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/kit/dwo_message.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/signin/tn_sub_view.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/reply_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"

namespace {
using UIColorRQExtention::hex;

// The image turned a quarter clockwise, at the same scale (null when it has no pixels).
std::shared_ptr<plat::Image> turnedRight(const std::shared_ptr<plat::Image>& image) {
    auto source = image ? image->bitmap() : nullptr;
    if (!source) return nullptr;
    auto turned = std::make_shared<plat::Bitmap>();
    // Width and height change places. The new rows are packed at four bytes a pixel, while the
    // source is read by its own stride, which may be wider than its pixels.
    turned->width = source->height;
    turned->height = source->width;
    turned->stride = turned->width * 4;
    turned->pixels.resize(static_cast<std::size_t>(turned->stride) * static_cast<std::size_t>(turned->height));
    for (int y = 0; y < source->height; ++y) {
        for (int x = 0; x < source->width; ++x) {
            // The source column becomes the target row, and the source row becomes the target
            // column counted from the right. In an image 2 wide and 3 high, the top left pixel (0,
            // 0) lands in row 0, column 3 - 1 - 0 = 2, the top right corner; the bottom left pixel
            // (0, 2) lands in row 0, column 0.
            const auto* from = &source->pixels[static_cast<std::size_t>(y * source->stride + x * 4)];
            auto* to = &turned->pixels[static_cast<std::size_t>(x * turned->stride + (source->height - 1 - y) * 4)];
            std::copy(from, from + 4, to);
        }
    }
    return plat::Image::fromBitmap(turned, image->scale());
}
}  // namespace

// lasttime is read as a yes-or-no value, not as a time. Text that cannot be read as one counts as
// no, which hides the row's last-login badge.
bool TNSuSubNameModel::isLast() const { return plat::asBool(plat::Json(lasttime)).value_or(false); }

// ---- The row ----

TNSuSuNameCell::TNSuSuNameCell(const std::string& reuseIdentifier) : plat::TableViewCell(reuseIdentifier) {
    // The views are built here without frames. layoutSubviews places them, since their positions
    // depend on the cell's width and on btnBottom_.
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    bgView_ = std::make_shared<plat::View>();
    bgView_->setBackgroundColor(plat::Color::whiteColor());
    bgView_->layer().setCornerRadius(8);
    contentView()->addSubview(bgView_);
    auto label = [](double size, const plat::Color& colour) {
        auto l = std::make_shared<plat::Label>();
        l->setFont(plat::Font::systemFont(size));
        l->setTextColor(colour);
        return l;
    };
    nameL_ = label(16, hex("#222222"));
    bgView_->addSubview(nameL_);
    lastL_ = label(11, plat::Color::whiteColor());
    lastL_->setText("上次登录");
    lastL_->setBackgroundColor(hex("#6137E7"));
    lastL_->setTextAlignment(plat::TextAlignment::Center);
    lastL_->layer().setCornerRadius(4);
    lastL_->layer().setMasksToBounds(true);
    bgView_->addSubview(lastL_);
    titlesView_ = std::make_shared<plat::View>();
    roleL_ = label(12, hex("#666666"));
    levelL_ = label(12, hex("#666666"));
    serverL_ = label(12, hex("#666666"));
    for (auto* l : {&roleL_, &levelL_, &serverL_})
        titlesView_->addSubview(*l);
    bgView_->addSubview(titlesView_);
    btn_ = std::make_shared<plat::Button>();
    btn_->setAccessibilityIdentifier(kArrowAccessibilityId);
    btn_->setImage(UIImageTNColor::sdkImageNamed("tn_login_subArrow.png"));
    bgView_->addSubview(btn_);
    // The target holds the bare cell pointer, as it is kept by a button that the cell itself makes
    // and holds.
    btn_->addTarget(plat::control_event::TouchUpInside,
                    [this](plat::Control& sender) { doBtnClick(static_cast<plat::Button&>(sender)); });
    // Called by hand and last: it styles bgView_ and btn_, which must exist by then.
    awakeFromNib();
}

void TNSuSuNameCell::awakeFromNib() {
    bgView_->layer().setBorderWidth(1);
    bgView_->layer().setBorderColor(hex("#6137E7"));
    // Expanded: the arrow turned a quarter clockwise.
    btn_->setImage(turnedRight(UIImageTNColor::sdkImageNamed("tn_login_subArrow.png")), plat::control_state::Selected);
}

// Binds the row to its entry. A null model only drops the link: the labels keep their last text,
// and a later tap on the arrow changes the look of the cell without storing anything.
void TNSuSuNameCell::setModel(TNSuSubNameModel* model) {
    model_ = model;
    if (!model) return;
    nameL_->setText(model->nickname);
    lastL_->setHidden(!model->isLast());
    roleL_->setText("角色名：" + model->rolename);
    levelL_->setText("等级：" + model->rolelevel);
    serverL_->setText("区服：" + model->zonename);
    // A reused cell may still be expanded from its former row, so the state is taken from the new
    // entry on each binding.
    setBtnIsShow(model->isShow);
}

// Changes only the cell's look. The row's height comes from the entry's isShow, so a lasting
// change also needs that flag set and the row reloaded, as doBtnClick does.
void TNSuSuNameCell::setBtnIsShow(bool show) {
    btn_->setSelected(show);
    btnBottom_ = show ? 40 : 10;
    titlesView_->setHidden(!show);
    setNeedsLayout();
}

// Flips the arrow and carries the new state to the cell, the entry and the page in turn. On a
// collapsed row, selected becomes true, btnBottom_ goes from 10 to 40, isShow becomes true, and
// the reload raises the row from 66 to 96.
void TNSuSuNameCell::doBtnClick(plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    sender.setSelected(!sender.isSelected());
    setBtnIsShow(sender.isSelected());
    // Must come before the refresh block: reloading the row reads isShow for both its height and
    // its contents, and would otherwise bring back the old state.
    if (model_) model_->isShow = sender.isSelected();
    if (doRefreshBlock_) doRefreshBlock_(indexPath_);
}

void TNSuSuNameCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    bgView_->setFrame({15, 5, b.width() - 30, b.height() - 10});
    // With a content view 375 wide, w is 345: the name spans 15 to 230, the badge 235 to 295 and
    // the arrow 305 to 337, so the three do not overlap.
    const double w = b.width() - 30;
    nameL_->setFrame({15, 8, w - 130, 40});
    lastL_->setFrame({w - 110, 18, 60, 20});
    // btnBottom_ cancels the change in height, so the arrow stays put when the row expands.
    // Collapsed, the card is 66 - 10 = 56 high and the arrow's top is 56 - 10 - 36 = 10; expanded,
    // it is 86 high and the top is 86 - 40 - 36 = 10.
    btn_->setFrame({w - 40, bgView_->frame().height() - btnBottom_ - 36, 32, 36});
    titlesView_->setFrame({15, 46, w - 60, 30});
    const double third = (w - 60) / 3;
    roleL_->setFrame({0, 0, third, 30});
    levelL_->setFrame({third, 0, third, 30});
    serverL_->setFrame({2 * third, 0, third, 30});
}

// ---- The page ----

void TNSuSubNameVC::loadView() {
    // Builds the view tree only. Texts, the icon and the list come in viewDidLoad, and the frames
    // that depend on the page's size in viewDidLayoutSubviews.
    plat::ViewController::loadView();
    view()->setBackgroundColor(hex("#F5F6FA"));
    header_ = std::make_shared<plat::View>();
    header_->setBackgroundColor(plat::Color::whiteColor());
    iconView_ = std::make_shared<plat::ImageView>(plat::Rect{15, 15, 50, 50});
    iconView_->layer().setCornerRadius(25);
    iconView_->layer().setMasksToBounds(true);
    header_->addSubview(iconView_);
    nameL_ = std::make_shared<plat::Label>(plat::Rect{78, 15, 200, 50});
    nameL_->setFont(plat::Font::boldSystemFont(16));
    header_->addSubview(nameL_);
    // The buttons belong to the page, so their targets hold it weakly; a strong handle would form
    // a cycle and keep the page alive.
    auto weak = plat::weakFrom(*this);
    logoutBtn_ = std::make_shared<plat::Button>();
    logoutBtn_->setTitle("退出登录");
    logoutBtn_->setTitleColor(hex("#FF3B30"));
    logoutBtn_->titleLabel().setFont(plat::Font::systemFont(14));
    logoutBtn_->setAccessibilityIdentifier(kLogoutAccessibilityId);
    logoutBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNSuSubNameVC::doLogout));
    header_->addSubview(logoutBtn_);
    view()->addSubview(header_);
    tableView_ = std::make_shared<plat::TableView>();
    tableView_->setBackgroundColor(plat::Color::clear());
    tableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    // These pointers share the page's ownership count but point at its data source and delegate
    // bases. The page must therefore already be held by a shared_ptr when its view loads.
    tableView_->setDataSource(std::shared_ptr<plat::TableViewDataSource>(shared_from_this(), this));
    tableView_->setDelegate(std::shared_ptr<plat::TableViewDelegate>(shared_from_this(), this));
    view()->addSubview(tableView_);
    addBtn_ = std::make_shared<plat::Button>();
    addBtn_->setTitle("＋ 添加小号");
    addBtn_->setTitleColor(plat::Color::whiteColor());
    addBtn_->setBackgroundColor(hex("#6137E7"));
    addBtn_->layer().setCornerRadius(22);
    addBtn_->setAccessibilityIdentifier(kAddAccessibilityId);
    addBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNSuSubNameVC::addSubName));
    view()->addSubview(addBtn_);
}

// Stacks the header, the list and the add button between the top inset and the bottom one. A
// visible navigation bar counts only where it reaches lower than the safe area.
void TNSuSubNameVC::viewDidLayoutSubviews() {
    plat::ViewController::viewDidLayoutSubviews();
    const plat::Rect b = view()->bounds();
    double top = view()->safeAreaInsets().top;
    if (auto* nav = navigationController(); nav && !nav->isNavigationBarHidden()) top = std::max(top, nav->barHeight());
    const double bottom = view()->safeAreaInsets().bottom;
    header_->setFrame({0, top, b.width(), 80});
    logoutBtn_->setFrame({b.width() - 95, 25, 80, 30});
    addBtn_->setFrame({30, b.height() - bottom - 64, b.width() - 60, 44});
    // The list starts 10 below the header and ends 10 above the add button. In a view 800 high
    // with top 64 and bottom 0, the button starts at 736 and the list runs from 154 for 572, to
    // 726. The floor at zero keeps a very low view from giving a negative height.
    tableView_->setFrame({0, top + 90, b.width(), std::max(0.0, addBtn_->frame().minY() - top - 100)});
}

void TNSuSubNameVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    setTitle("小号管理");
    navigationItem().title = "小号管理";
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
    // The icon address is read only here, so setIconUrl has to be called before the view loads.
    UIImageViewTNExtension::setGameIconWithUrlStr(*iconView_, iconUrl_, "tn_noPic.png");
    nameL_->setText(ShareVale::sharedInstance()->userName().value_or(""));
    // Has to precede the first reload: cellForRowAtIndexPath dequeues by this identifier and casts
    // the result without a check.
    tableView_->registerClass<TNSuSuNameCell>(TNSuSuNameCell::kIdentifier);
    loadData();
}

void TNSuSubNameVC::toast(const std::optional<std::string>& text) { DWOMessage::showMessage(text, view()); }

// Fetches the whole list and replaces the present one. A request that fails shows a message, while
// a reply that is no object, lacks a list in "c" or has an "a" other than 1 leaves the rows as
// they were.
void TNSuSubNameVC::loadData() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    const plat::Json parameters = account_request::Params()
                                      .put("username", store->userName())
                                      .put("gid", store->gameID())
                                      .put("cpsId", store->chanelid())
                                      .put("appid", store->appID())
                                      .json();
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        "Sdkhome/myxiaohao", parameters,
        plat::weakly(weak,
                     [](TNSuSubNameVC& self, std::optional<plat::Json> reply) {
                         if (!reply || !reply->is_object()) return;
                         const plat::Json* list = plat::findKey(*reply, "c");
                         if (plat::asInt64(plat::findKey(*reply, "a")).value_or(0) != 1 || !list || !list->is_array())
                             return;
                         // Cleared only after the reply has passed its checks. The new entries
                         // start with isShow false, and list items that are not objects are
                         // skipped, so row numbers may differ from positions in the reply.
                         self.dataSource_.clear();
                         for (std::size_t i = 0, n = plat::replyListLength(*list); i < n; ++i) {
                             const auto& entry = (*list)[i];
                             if (entry.is_object())
                                 self.dataSource_.push_back(plat::modelFromJson<TNSuSubNameModel>(entry));
                         }
                         self.tableView_->reloadData();
                     }),
        plat::weakly(weak,
                     [](TNSuSubNameVC& self, plat::URLError) { self.toast(std::string(TNSuFormView::kServerError)); }));
}

// Only passes the wish on: the page neither signs out nor closes itself, and without a block the
// button does nothing.
void TNSuSubNameVC::doLogout() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (logoutBlock_) logoutBlock_();
}

void TNSuSubNameVC::addSubName() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNSubNameDialog::present(*this, "添加新小号", view(), plat::weakly(this, &TNSuSubNameVC::addSubNameWithName));
}

// Sends the name from the dialog and covers the page with a HUD until the answer comes. This
// endpoint reports in "code" and "msg", where the list and rename endpoints use "a".
void TNSuSubNameVC::addSubNameWithName(const std::string& name) {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::ProgressHUD::showHUDAddedTo(*view(), true);
    const plat::Json parameters = account_request::subAccount().put("x", name).json();
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        "login/addxiaohao", parameters,
        plat::weakly(weak,
                     [](TNSuSubNameVC& self, std::optional<plat::Json> reply) {
                         // Taken down before the reply is examined, so that the early return for
                         // an unreadable reply does not leave the page covered.
                         plat::ProgressHUD::hideHUDForView(*self.view(), true);
                         if (!reply || !reply->is_object()) return;
                         if (plat::asInt64(plat::findKey(*reply, "code")).value_or(0) == 1) {
                             self.loadData();
                         } else {
                             self.toast("小号" + plat::asString(plat::findKey(*reply, "msg")).value_or(""));
                         }
                     }),
        plat::weakly(
            weak, [](TNSuSubNameVC& self, plat::URLError) { plat::ProgressHUD::hideHUDForView(*self.view(), true); }));
}

void TNSuSubNameVC::showEditSubnameAlterWithModel(std::size_t row) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (row >= dataSource_.size()) return;
    // The entry is named by its login name: the list may be reloaded while the dialog is open.
    const std::string username = dataSource_[row].username;
    TNSubNameDialog::present(*this, "修改小号昵称", view(),
                             plat::weakly(this, [username](TNSuSubNameVC& self, const std::string& name) {
                                 // Looks the row up afresh when the player confirms. If no entry
                                 // carries the login name any more, nothing is sent.
                                 for (std::size_t i = 0; i < self.dataSource_.size(); ++i) {
                                     if (self.dataSource_[i].username == username) self.doEditSubNameWithModel(i, name);
                                 }
                             }));
}

// Sends the new nickname for the entry in this row, checking the row again because the list may
// have shrunk. The local entry is left alone: the new name appears once loadData has brought it
// back from the server.
void TNSuSubNameVC::doEditSubNameWithModel(std::size_t row, const std::string& nickname) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (row >= dataSource_.size()) return;
    auto store = ShareVale::sharedInstance();
    const plat::Json parameters = account_request::Params()
                                      .put("username", store->userName())
                                      .put("gid", store->gameID())
                                      .put("appid", store->appID())
                                      .put("xiaohao", dataSource_[row].username)
                                      .put("nickname", nickname)
                                      .json();
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        "Sdkhome/editxiaohao", parameters,
        plat::weakly(weak,
                     [](TNSuSubNameVC& self, std::optional<plat::Json> reply) {
                         if (!reply || !reply->is_object()) {
                             self.toast(std::string(TNSuFormView::kServerError));
                         } else if (plat::asInt64(plat::findKey(*reply, "a")).value_or(0) == 1) {
                             self.loadData();
                         } else {
                             self.toast(plat::asString(plat::findKey(*reply, "b")));
                         }
                     }),
        plat::weakly(weak,
                     [](TNSuSubNameVC& self, plat::URLError) { self.toast(std::string(TNSuFormView::kServerError)); }));
}

long TNSuSubNameVC::numberOfRowsInSection(plat::TableView&, long) { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<plat::TableViewCell> TNSuSubNameVC::cellForRowAtIndexPath(plat::TableView& table,
                                                                          plat::IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<TNSuSuNameCell>(table.dequeueReusableCell(TNSuSuNameCell::kIdentifier, indexPath));
    // The cell gets the address of the entry inside dataSource_, not a copy, which is how its
    // arrow can change isShow. The address holds only until the vector is next refilled.
    cell->setModel(&dataSource_.at(static_cast<std::size_t>(indexPath.row)));
    cell->setIndexPath(indexPath);
    // The reload asks the page again for this row's height and cell, both of which follow the
    // isShow just stored.
    cell->setDoRefreshBlock(plat::weakly(this, [](TNSuSubNameVC& self, plat::IndexPath path) {
        plat::performWithoutAnimation([&] { self.tableView_->reloadRowsAtIndexPaths({path}); });
    }));
    return cell;
}

// An index outside the list gets the collapsed height instead of reading past the end.
std::optional<double> TNSuSubNameVC::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    return row < dataSource_.size() && dataSource_[row].isShow ? kExpandedHeight : kCollapsedHeight;
}

// A tap on the row itself renames the sub-account; expanding belongs to the arrow button alone.
void TNSuSubNameVC::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) {
    showEditSubnameAlterWithModel(static_cast<std::size_t>(indexPath.row));
}
