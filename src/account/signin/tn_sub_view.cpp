/*
 * Lets the player pick, add and confirm a sub-account. loadData and addSubNameWithName each fetch
 * a list and pass it to takeList, which refills dataSource_ and reloads the table that reads it. A
 * tapped row goes to checkLoginDataWithModel, and loginBlock_ runs only once the server accepts
 * it; a refusal ends in an alert whose button removes the picker. The owner has to call setMyVC
 * before a dialog can appear and setLoginBlock before a choice can be passed on. Request callbacks
 * hold the view weakly, so a late reply to a picker that is gone does nothing.
 */
#include "account/signin/tn_sub_view.h"

#include "account/core/account_request.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/kit/dwo_message.h"
#include "account/kit/form_parts.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/reply_list.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text.h"

namespace {
using TNFormParts::accent;
}  // namespace

// A lasttime that cannot be read as a boolean counts as false, so its row shows no badge.
bool TNSubViewModel::isLast() const { return plat::asBool(plat::Json(lasttime)).value_or(false); }

// ---- The name dialog ----

namespace TNSubNameDialog {

// The length is counted in UTF-16 units, not in visible characters. Four emoji of two units each
// make 8 and pass; five make 10 and are refused, and so is an empty name.
bool isValidName(const std::string& name) {
    const std::size_t n = plat::utf16Length(name);
    return n >= 1 && n <= kMaxCharacters;
}

void present(plat::ViewController& presenter, const std::string& title, const std::shared_ptr<plat::View>& host,
             std::function<void(const std::string&)> accepted) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto alert =
        plat::AlertController::alertControllerWithTitle(title, std::nullopt, plat::AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](plat::TextField& field) { field.setPlaceholder(kPlaceholder); });
    alert->addAction(plat::AlertAction::actionWithTitle("取消", plat::AlertActionStyle::Destructive));
    // The alert holds the action and the action holds this handler, so a strong pointer to the
    // alert here would form a cycle and keep it alive. The host is weak too, because it may be
    // gone by the time the player answers.
    std::weak_ptr<plat::AlertController> weakAlert = alert;
    std::weak_ptr<plat::View> weakHost = host;
    alert->addAction(plat::AlertAction::actionWithTitle(
        "确认", plat::AlertActionStyle::Default,
        [weakAlert, weakHost, accepted = std::move(accepted)](plat::AlertAction&) {
            auto a = weakAlert.lock();
            auto h = weakHost.lock();
            if (!a || !h) return;
            h->endEditing(true);
            // A missing field reads as an empty name, which isValidName refuses, so it ends in the
            // same message as an empty entry.
            const std::string name = a->textFields().empty() ? std::string() : a->textFields().front()->text();
            if (isValidName(name)) {
                accepted(name);
            } else {
                DWOMessage::showMessage(std::string(kInvalid), h);
            }
        }));
    presenter.presentViewController(alert, true);
}

}  // namespace TNSubNameDialog

// ---- The row ----

TNSubViewCell::TNSubViewCell(const std::string& reuseIdentifier) : plat::TableViewCell(reuseIdentifier) {
    setBackgroundColor(plat::Color::clear());
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    bg_ = std::make_shared<plat::View>();
    bg_->setBackgroundColor(UIColorRQExtention::colorWithHexString("#F3F1FB"));
    bg_->layer().setCornerRadius(8);
    contentView()->addSubview(bg_);
    nameL_ = std::make_shared<plat::Label>();
    nameL_->setFont(plat::Font::systemFont(15));
    nameL_->setTextColor(UIColorRQExtention::colorWithHexString("#333333"));
    contentView()->addSubview(nameL_);
    lastL_ = std::make_shared<plat::Label>();
    lastL_->setText("上次登录");
    lastL_->setFont(plat::Font::systemFont(11));
    lastL_->setTextColor(plat::Color::whiteColor());
    lastL_->setBackgroundColor(accent());
    lastL_->setTextAlignment(plat::TextAlignment::Center);
    lastL_->layer().setCornerRadius(4);
    lastL_->layer().setMasksToBounds(true);
    contentView()->addSubview(lastL_);
}

// The background is inset 5 points above and below, which makes the gap between rows: a 55 point
// row shows a 45 point box, and two neighbours are 10 points apart. In a row 252 wide the name
// runs from 16 to 168 and the badge from 180 to 240, so a long name cannot run under the badge.
void TNSubViewCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    bg_->setFrame({0, 5, b.width(), b.height() - 10});
    nameL_->setFrame({16, 5, b.width() - 100, b.height() - 10});
    lastL_->setFrame({b.width() - 72, b.height() / 2 - 10, 60, 20});
}

// ---- The picker ----

std::shared_ptr<TNSubView> TNSubView::fromNib() {
    // A constructor could not do this wiring: the shared and weak pointers made below need an
    // owner that already exists.
    auto view = std::make_shared<TNSubView>();
    view->setBackgroundColor(plat::Color::whiteColor());
    view->iconView_ = std::make_shared<plat::ImageView>(plat::Rect{24, 18, 44, 44});
    view->iconView_->layer().setCornerRadius(22);
    view->iconView_->layer().setMasksToBounds(true);
    view->addSubview(view->iconView_);
    view->nameL_ = std::make_shared<plat::Label>(plat::Rect{78, 18, 198, 24});
    view->nameL_->setFont(plat::Font::boldSystemFont(16));
    view->nameL_->setTextColor(UIColorRQExtention::colorWithHexString("#222222"));
    view->addSubview(view->nameL_);
    auto hint = std::make_shared<plat::Label>(plat::Rect{78, 42, 198, 18});
    hint->setText("请选择要进入游戏的小号");
    hint->setFont(plat::Font::systemFont(12));
    hint->setTextColor(UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
    view->addSubview(hint);
    view->tableView_ = std::make_shared<plat::TableView>(plat::Rect{24, 72, 252, 170});
    view->tableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    // These pointers share the picker's own reference count and only view it as another interface.
    // A separate shared_ptr built from the raw pointer would delete the view a second time.
    view->tableView_->setDataSource(std::shared_ptr<plat::TableViewDataSource>(view, view.get()));
    view->tableView_->setDelegate(std::shared_ptr<plat::TableViewDelegate>(view, view.get()));
    view->addSubview(view->tableView_);
    auto add = std::make_shared<plat::Button>(plat::Rect{24, 252, 252, 42});
    add->setTitle("＋ 添加小号");
    add->setTitleColor(accent());
    add->titleLabel().setFont(plat::Font::systemFont(15));
    add->layer().setCornerRadius(21);
    add->layer().setBorderWidth(1);
    add->layer().setBorderColor(accent());
    add->setAccessibilityIdentifier(kAddAccessibilityId);
    std::weak_ptr<TNSubView> weak = view;
    add->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNSubView::addSub));
    view->addSubview(add);
    // Called by hand, and only after tableView_ is set, because it uses the table at once.
    view->awakeFromNib();
    return view;
}

void TNSubView::awakeFromNib() {
    tableView_->setBackgroundColor(plat::Color::clear());
    // Cells are dequeued under this identifier and cast without a check, so the class registered
    // here has to stay the one cellForRowAtIndexPath casts to.
    tableView_->registerClass<TNSubViewCell>(TNSubViewCell::kIdentifier);
    tableView_->setRowHeight(55);
}

void TNSubView::loadData() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    nameL_->setText(store->userName().value_or(""));
    const plat::Json parameters = account_request::subAccount().put("t", "ios").json();
    std::weak_ptr<TNSubView> weak = std::static_pointer_cast<TNSubView>(shared_from_this());
    NetWorkManager::sharedInstance()->PostCouponURL(
        "login/xiaohao", parameters,
        [weak](std::optional<plat::Json> reply) {
            auto self = weak.lock();
            if (!self || !reply || !reply->is_object()) return;
            const plat::Json* data = plat::findKey(*reply, "data");
            // The reply counts as a list only if data is a non-empty array. Otherwise the default
            // picture and the server's msg are shown, and dataSource_ keeps the rows it had. A
            // reply that is no JSON object is dropped without a message.
            if (data && data->is_array() && !data->empty()) {
                UIImageViewTNExtension::setGameIconWithUrlStr(
                    *self->iconView_, plat::asString(plat::findKey(*reply, "headimage")).value_or(""), "tn_noPic.png");
                self->takeList(*data);
            } else {
                self->iconView_->setImage(UIImageTNColor::sdkImageNamed("tn_noPic.png"));
                DWOMessage::showMessage(plat::asString(plat::findKey(*reply, "msg")), self);
            }
        },
        [](plat::URLError) {});
}

void TNSubView::takeList(const plat::Json& list) {
    dataSource_.clear();
    for (std::size_t i = 0, n = plat::replyListLength(list); i < n; ++i) {
        // Entries that are not objects are skipped, so a row number is an index into dataSource_
        // and not into the reply: an object, a null and an object give two rows. The old rows were
        // cleared first, so a new list replaces them.
        if (list[i].is_object()) dataSource_.push_back(plat::modelFromJson<TNSubViewModel>(list[i]));
    }
    tableView_->reloadData();
}

void TNSubView::addSub() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto vc = myVC_.lock();
    if (!vc) return;
    std::weak_ptr<TNSubView> weak = std::static_pointer_cast<TNSubView>(shared_from_this());
    TNSubNameDialog::present(*vc, "添加新小号", shared_from_this(), plat::weakly(weak, &TNSubView::addSubNameWithName));
}

void TNSubView::addSubNameWithName(const std::string& name) {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::ProgressHUD::showHUDAddedTo(*this, true);
    const plat::Json parameters = account_request::subAccount().put("x", name).put("t", "ios").json();
    std::weak_ptr<TNSubView> weak = std::static_pointer_cast<TNSubView>(shared_from_this());
    NetWorkManager::sharedInstance()->PostCouponURL(
        "login/addxiaohao", parameters,
        plat::weakly(weak,
                     [](TNSubView& self, std::optional<plat::Json> reply) {
                         plat::ProgressHUD::hideHUDForView(self, true);
                         if (!reply || !reply->is_object()) return;
                         const plat::Json* data = plat::findKey(*reply, "data");
                         // Both a code of 1 and an array are needed. The array is taken as the
                         // whole new list, not as the one added entry. Unlike in loadData, an
                         // empty array is accepted here and empties the table. The progress
                         // overlay is already off at this point, so neither outcome leaves it up.
                         if (plat::asInt64(plat::findKey(*reply, "code")).value_or(0) == 1 && data &&
                             data->is_array()) {
                             self.takeList(*data);
                         } else {
                             DWOMessage::showMessage(plat::asString(plat::findKey(*reply, "msg")));
                         }
                     }),
        plat::weakly(weak, [](TNSubView& self, plat::URLError) { plat::ProgressHUD::hideHUDForView(self, true); }));
}

void TNSubView::checkLoginDataWithModel(const TNSubViewModel& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::ProgressHUD::showHUDAddedTo(*this, true);
    auto store = ShareVale::sharedInstance();
    const plat::Json parameters = account_request::Params()
                                      .put("username", store->userName())
                                      .put("cpsId", store->chanelid())
                                      .put("gid", store->gameID())
                                      .put("xh", model.username)
                                      .put("login_device", store->phoneType())
                                      .put("imeil", account_request::advertisingIdentifier())
                                      .json();
    std::weak_ptr<TNSubView> weak = std::static_pointer_cast<TNSubView>(shared_from_this());
    // The callback keeps its own copy of model. The argument can refer to an element of
    // dataSource_, which takeList or doLogout may clear while the request is under way.
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        "Index/adddllog", parameters,
        plat::weakly(weak,
                     [model](TNSubView& self, std::optional<plat::Json> reply) {
                         plat::ProgressHUD::hideHUDForView(self, true);
                         const plat::Json* a = reply ? plat::findKey(*reply, "a") : nullptr;
                         // Only a positive number accepts the choice. A missing reply, a missing
                         // field or a value that is no number reads as 0 and ends in the alert,
                         // with the server's text if there is one.
                         if (plat::asInt64(a).value_or(0) > 0) {
                             if (self.loginBlock_) self.loginBlock_(model);
                         } else {
                             self.showAlterWithTitle(reply ? plat::asString(plat::findKey(*reply, "b")) : std::nullopt);
                         }
                     }),
        [weak](plat::URLError) {
            auto self = weak.lock();
            if (!self) return;
            plat::ProgressHUD::hideHUDForView(*self, true);
            DWOMessage::showMessage(std::string(kServerError), self);
        });
}

void TNSubView::showAlterWithTitle(const std::optional<std::string>& title) {
    auto vc = myVC_.lock();
    if (!vc) return;
    auto alert =
        plat::AlertController::alertControllerWithTitle("提示", title.value_or(""), plat::AlertControllerStyle::Alert);
    std::weak_ptr<TNSubView> weak = std::static_pointer_cast<TNSubView>(shared_from_this());
    alert->addAction(plat::AlertAction::actionWithTitle("确定", plat::AlertActionStyle::Default,
                                                        plat::weakly(weak, &TNSubView::doLogout)));
    vc->presentViewController(alert, true);
}

void TNSubView::doLogout() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Removing the view from its parent can release its last owner, so keep holds it until the
    // method has returned. Only the picker goes away; the stored account values are not touched
    // here.
    auto keep = shared_from_this();
    dataSource_.clear();
    tableView_->reloadData();
    removeFromSuperview();
}

long TNSubView::numberOfRowsInSection(plat::TableView&, long) { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<plat::TableViewCell> TNSubView::cellForRowAtIndexPath(plat::TableView& table,
                                                                      plat::IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<TNSubViewCell>(table.dequeueReusableCell(TNSubViewCell::kIdentifier, indexPath));
    const auto& model = dataSource_.at(static_cast<std::size_t>(indexPath.row));
    cell->nameL()->setText(model.nickname);
    // Cells are reused, so the badge has to be set both ways for each row; setting it only for the
    // last used one would leave it on other rows after scrolling.
    cell->lastL()->setHidden(!model.isLast());
    return cell;
}

void TNSubView::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) {
    // A row outside the current list is ignored, for example one tapped just before the list
    // became shorter.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataSource_.size()) return;
    checkLoginDataWithModel(dataSource_[static_cast<std::size_t>(indexPath.row)]);
}
