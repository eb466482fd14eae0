/*
 * Shows a popup list of the player's sub-accounts and passes the chosen one's token and id to a
 * block. The presenter creates the chooser, sets the block and shows it; showing lays out the
 * parts, puts up the backdrop and requests the list. The reply fills listArray_ and reloads the
 * table, whose cells each carry a block that leads their button tap to enter(). The first choice
 * calls the enter block and closes the popup.
 */
#include "channel/popups/enter_game_view.h"

#include "channel/channel_settings.h"
#include "channel/network_manager.h"
#include "channel/popups/popup_backdrop.h"
#include "kit/data_format.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_list.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"

namespace {

// Registration and dequeuing must use the same identifier, and the cast in cellForRowAtIndexPath
// relies on the class registered under it.
constexpr const char* kCellIdentifier = "KXJHEnterGameCell";

// A missing key and a JSON null both give nullopt; other values become text, so a numeric id 42
// reads "42".
std::optional<std::string> textAt(const plat::Json& element, const char* key) {
    const plat::Json* value = plat::findKey(element, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return plat::describe(*value);
}

}  // namespace

KXJHEnterModel KXJHEnterModel::fromJson(const plat::Json& element) {
    // Values are matched to the model's members by position, so this order must follow their
    // declaration.
    return {textAt(element, "role_name"), textAt(element, "service_name"), textAt(element, "super_user_id"),
            textAt(element, "token")};
}

KXJHEnterGameCell::KXJHEnterGameCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());

    // Each sub-account on a pale card, its button a blue-rimmed pill: rows that read as choices.
    card_ = std::make_shared<plat::View>();
    card_->setBackgroundColor(plat::Color::rgb255(244, 246, 250));
    // The card is only a background; with interaction off it takes no touches. It is added first
    // so that the button and label lie above it.
    card_->setUserInteractionEnabled(false);
    contentView()->addSubview(card_);

    enterBtn_ = std::make_shared<plat::Button>();
    enterBtn_->setTitle("进入游戏");
    enterBtn_->titleLabel().setFont(plat::Font::systemFont(15));
    enterBtn_->setTitleColor(plat::Color::rgb255(1, 122, 255));
    enterBtn_->setBackgroundColor(plat::Color::whiteColor());
    enterBtn_->layer().setBorderWidth(1);
    enterBtn_->layer().setBorderColor(plat::Color::rgb255(1, 122, 255));
    enterBtn_->addTarget(plat::control_event::TouchUpInside, [this](plat::Control&) { enterBtnClick(); });
    contentView()->addSubview(enterBtn_);

    acountLabel_ = std::make_shared<plat::Label>();
    acountLabel_->setFont(plat::Font::systemFont(15));
    acountLabel_->setNumberOfLines(0);
    contentView()->addSubview(acountLabel_);
}

// Frames are set here rather than in the constructor, so they follow the scale in force at each
// layout pass.
void KXJHEnterGameCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    enterBtn_->setFrame(scaled(240, 10, 70, 30));
    // Half the height gives the pill's round ends, so the frame has to be set first.
    enterBtn_->layer().setCornerRadius(enterBtn_->frame().height() / 2);
    // The label starts at 12 and must end before the button at 240: 12 + 216 = 228 in portrait, 12
    // + 221 = 233 otherwise.
    acountLabel_->setFrame(scaled(12, 0, KXJHPopupBackdrop::portrait() ? 216 : 221, 50));
    // Centred in a 320 by 50 row: 6 + 308 + 6 across and 4 + 42 + 4 down.
    const plat::Rect card = scaled(6, 4, 308, 42);
    card_->setFrame(card);
    card_->layer().setCornerRadius(card.height() / 4);
}

void KXJHEnterGameCell::enterBtnClick() {
    // Empty until cellForRowAtIndexPath fills it, so a tap on an unfilled cell does nothing.
    if (closeBlock) closeBlock();
}

// The table needs weak pointers to the chooser, which exist only once a shared_ptr owns it, so
// they are set here and not in the constructor. A chooser built directly would show no rows.
std::shared_ptr<KXJHEnterGameView> KXJHEnterGameView::create() {
    auto chooser = std::make_shared<KXJHEnterGameView>();
    chooser->tableView_->setDataSource(std::weak_ptr<plat::TableViewDataSource>(chooser));
    chooser->tableView_->setDelegate(std::weak_ptr<plat::TableViewDelegate>(chooser));
    return chooser;
}

KXJHEnterGameView::KXJHEnterGameView() {
    contentView_ = std::make_shared<plat::View>();
    contentView_->setBackgroundColor(plat::Color::whiteColor());
    contentView_->layer().setCornerRadius(10);
    addSubview(contentView_);

    titleLabel_ = std::make_shared<plat::Label>();
    titleLabel_->setText("选择小号，进入游戏！");
    titleLabel_->setFont(plat::Font::systemFont(15));
    titleLabel_->setTextAlignment(plat::TextAlignment::Left);
    contentView_->addSubview(titleLabel_);

    titleRule_ = std::make_shared<plat::View>();
    titleRule_->setBackgroundColor(plat::Color::rgb255(226, 230, 238));
    contentView_->addSubview(titleRule_);

    tableView_ = std::make_shared<plat::TableView>();
    tableView_->setBackgroundColor(plat::Color::clear());
    tableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    tableView_->setEstimatedRowHeight(50);
    tableView_->registerClass<KXJHEnterGameCell>(kCellIdentifier);
    contentView_->addSubview(tableView_);

    layoutParts();
}

// Runs in the constructor and again on each show, so the sizes match the scale at the moment of
// showing. The table starts at 35 and is 265 high, which fills the 300 of the content view.
void KXJHEnterGameView::layoutParts() {
    contentView_->setFrame(scaled(0, 0, 320, 300));
    titleLabel_->setFrame(scaled(12, 5, 200, 30));
    const plat::Rect below = scaled(12, 34, 296, 0);
    // Position and width are scaled, but the rule stays 1 point thick.
    titleRule_->setFrame({below.minX(), below.minY(), below.width(), 1});
    tableView_->setFrame(scaled(0, 35, 320, 265));
    tableView_->setRowHeight(scaled(0, 0, 0, 50).size.height);
}

std::optional<double> KXJHEnterGameView::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    // Must agree with the row height set in layoutParts, and with the 50 that the cell's layout is
    // drawn for.
    return scaled(0, 0, 0, 50).size.height;
}

void KXJHEnterGameView::showWithPlamId(const std::string& platformId) {
    layoutParts();
    // The size given to the backdrop is the content view's own 320 by 300; change both together.
    coverView_ = KXJHPopupBackdrop::present(shared_from_this(), {320, 300});
    // Has to be set before reloadDatas, which sends it as "plat_id".
    platform_id_ = platformId;
    reloadDatas();
}

void KXJHEnterGameView::reloadDatas() {
    plat::Json params = plat::Json::object();
    params["game_id"] = KXJHVeyDataFormat::KXJHGetGameID();
    params["plat_id"] = platform_id_;
    // The request holds the chooser weakly, so a pending reply does not keep a closed popup alive.
    std::weak_ptr<KXJHEnterGameView> weak = std::static_pointer_cast<KXJHEnterGameView>(shared_from_this());
    SKXJHNetworkManager::getWithURL(
        SKXJHChannelSettings::current().noticeBaseURL + "/usertrumpet/index", params,
        plat::weakly(weak,
                     [](KXJHEnterGameView& self, const plat::Json& reply) {
                         if (plat::describeAt(reply, "code") != "200") return;
                         const plat::Json* data = plat::findKey(reply, "data");
                         // A refused, malformed or empty reply leaves the rows already shown
                         // untouched.
                         if (data == nullptr || !data->is_array() || data->empty()) return;
                         std::vector<KXJHEnterModel> list;
                         for (std::size_t i = 0, n = plat::replyListLength(*data); i < n; ++i) {
                             list.push_back(KXJHEnterModel::fromJson((*data)[i]));
                         }
                         // The list is built aside and swapped in whole just before the reload, so
                         // the table is not asked to draw from a half-filled list.
                         self.listArray_ = std::move(list);
                         self.tableView_->reloadData();
                     }),
        [](const std::optional<std::string>&) { plat::logWarning("channel", "sub-account list request failed"); });
}

// Rows count from 0 but are shown from 1: row 0 with role "A" and service "S1" reads "1.A 区服：S1".
// Missing names show as "(null)".
std::string KXJHEnterGameView::rowText(long row, const KXJHEnterModel& model) {
    return std::to_string(row + 1) + "." + model.role_name.value_or("(null)") + " 区服：" +
           model.service_name.value_or("(null)");
}

std::shared_ptr<plat::TableViewCell> KXJHEnterGameView::cellForRowAtIndexPath(plat::TableView& table,
                                                                              plat::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<KXJHEnterGameCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list returns the cell as dequeued, without reading past the end.
    if (row >= listArray_.size()) return cell;
    // Copied so that the tap block keeps the account this row showed, even if listArray_ is
    // replaced later.
    const KXJHEnterModel model = listArray_[row];
    cell->acountLabel()->setText(rowText(indexPath.row, model));
    std::weak_ptr<KXJHEnterGameView> weak = std::static_pointer_cast<KXJHEnterGameView>(shared_from_this());
    // Set on each request because cells are reused; a leftover block would enter the wrong
    // account. The weak pointer avoids a cycle from chooser to table to cell and back.
    cell->closeBlock = plat::weakly(weak, [model](KXJHEnterGameView& self) { self.enter(model); });
    return cell;
}

void KXJHEnterGameView::enter(const KXJHEnterModel& model) {
    // One sign-in per chooser, however many taps land before it closes.
    if (entered_) return;
    // Set before the block runs, so a tap handled during the block is ignored as well.
    entered_ = true;
    // The token comes first and the id second, each "" when the reply lacked it.
    if (enterBlock_) enterBlock_(model.token.value_or(""), model.super_user_id.value_or(""));
    dissmiss();
}

// Both the backdrop and the chooser are handed over, since they were put up as a pair.
void KXJHEnterGameView::dissmiss() { KXJHPopupBackdrop::dismiss({coverView_, shared_from_this()}); }

KXJHEnterGamePresenter KXJHEnterGameView::presenter() {
    return [](const std::string& platformId, std::function<void(const std::string&, const std::string&)> enter) {
        auto chooser = KXJHEnterGameView::create();
        // The block is set before showing, so no row can be tapped without it.
        chooser->setEnterBlock(std::move(enter));
        chooser->showWithPlamId(platformId);
    };
}
