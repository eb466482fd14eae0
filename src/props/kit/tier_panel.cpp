/*
 * Builds the portrait tier panel: a column of tier titles beside a pane with one content row. A
 * tap in the column runs the page's `choose` with the row number, and the page can then bind the
 * pane to that tier, which reloads its row. Events from the row travel back through the pane's
 * handler to the page. Content rows come from a registry shared by all panes, which is read when a
 * pane is created, so registration has to come first. Tables, rows and callbacks refer back to
 * their controllers and the page weakly, so no ownership cycle forms.
 */
#include "props/kit/tier_panel.h"

#include <map>

#include "kit/scaling.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/kit/page_helpers.h"

namespace {

const std::vector<std::shared_ptr<List>>& tiersOf(const KXJHPropsModel& model) {
    // The function returns a reference, so the empty list must outlive the call; a static one
    // serves models without menu_info.
    static const std::vector<std::shared_ptr<List>> none;
    return model.menu_info ? model.menu_info->list : none;
}

// The tier column's and the pane's table: clear, no separators, no indicator, no bounce.
std::shared_ptr<plat::TableView> makeTierTable() {
    auto table = std::make_shared<plat::TableView>(plat::Rect{});
    table->setBackgroundColor(plat::Color::clear());
    table->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setBounces(false);
    table->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    return table;
}

std::map<std::string, std::function<std::shared_ptr<KXJHTierContentCell>(const std::string&)>>& hostedRows() {
    // Created on first use, so a row can be registered during static initialisation, whatever
    // order the source files are initialised in.
    static std::map<std::string, std::function<std::shared_ptr<KXJHTierContentCell>(const std::string&)>> rows;
    return rows;
}

}  // namespace

KXPorPrivilegeMenuCell::KXPorPrivilegeMenuCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    bgImage = std::make_shared<plat::ImageView>();
    // The even-lines label keeps a wrapped title from leaving a lone character on its last line;
    // the zero line count below lets it wrap as often as needed.
    label = KXJHMakeLabel<KXJHEvenLinesLabel>(kxjh_font::kYouShe, scaling::portraitScale() * 12, kxjh_ink::kTitle,
                                              plat::TextAlignment::Center);
    label->setNumberOfLines(0);
    contentView()->addSubview(bgImage);
    contentView()->addSubview(label);
    // Comes last because it sets the art and the text colour, so both views must exist by now.
    setSelected(false);
}

void KXPorPrivilegeMenuCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect bounds = contentView()->bounds();
    bgImage->setFrame(bounds);
    label->setFrame({2, 2, bounds.width() - 2, bounds.height() - 2});
}

// The controller also calls this directly on cells, so the art and the title colour are both set
// here, from the flag alone.
void KXPorPrivilegeMenuCell::setSelected(bool selected, bool animated) {
    plat::TableViewCell::setSelected(selected, animated);
    bgImage->setImage(plat::Image::named(selected ? "ZIDUDIRE.bundle/portrait/page_submenu_selected"
                                                  : "ZIDUDIRE.bundle/portrait/page_submenu_unselected"));
    label->setTextColor(selected ? kxjh_ink::kTitle : plat::Color::rgb255(157, 132, 78));
}

void KXPorPrivilegeMenuCell::binData(const std::string& title, bool open, const std::string& menuId) {
    menu_id = menuId;
    // Only these three ids can show a lock; for any other id `open` makes no difference.
    const bool privilege = menuId == "3" || menuId == "4" || menuId == "5";
    if (!privilege || open) {
        label->setText(title);
        return;
    }
    const double p = scaling::portraitScale();
    plat::AttributedString text = plat::AttributedString::withAttachment(
        {plat::Image::named("ZIDUDIRE.bundle/gifts/image_lock"), {-2 * p, 0, 10 * p, 10 * p}});
    text.append(title);
    label->setAttributedText(text);
}

std::shared_ptr<KXPorPrivilegeMenuController> KXPorPrivilegeMenuController::create() {
    auto vc = std::make_shared<KXPorPrivilegeMenuController>();
    vc->tableView_ = makeTierTable();
    auto& table = *vc->tableView_;
    table.setEstimatedRowHeight(scaling::portraitScale() * 50);
    table.registerClass([](const std::string& id) { return std::make_shared<KXPorPrivilegeMenuCell>(id); },
                        "KXPorPrivilegeMenuCell");
    // Set here rather than in a constructor, because a weak pointer to the controller exists only
    // once a shared_ptr owns it. The controller owns the table and the table refers back weakly,
    // so neither keeps the other alive.
    table.setDataSource(std::weak_ptr<plat::TableViewDataSource>(vc));
    table.setDelegate(std::weak_ptr<plat::TableViewDelegate>(vc));
    return vc;
}

// The rows also depend on the data type: setDataType must have been given 3 to 5 by the time the
// queued reload runs, or the column shows no rows from this model.
void KXPorPrivilegeMenuController::setPropsModel(std::shared_ptr<KXJHPropsModel> model, long index) {
    propsmodel_ = std::move(model);
    selectLater(index, propsmodel_ ? static_cast<long>(tiersOf(*propsmodel_).size()) : 0);
}

// Counterpart of setPropsModel for data type 6. Each setter replaces only its own model, and the
// type decides which of the two is shown.
void KXPorPrivilegeMenuController::setTotalChargeModel(std::shared_ptr<KXTotalChargeModel> model, long index) {
    tcmodel_ = std::move(model);
    selectLater(index, tcmodel_ && tcmodel_->menu_info ? static_cast<long>(tcmodel_->menu_info->list.size()) : 0);
}

void KXPorPrivilegeMenuController::selectLater(long index, long count) {
    if (count == 0) return;
    // With 5 tiers, index 4 stays 4, while 5 and -1 both become 0.
    const long row = index >= 0 && index < count ? index : 0;
    plat::onMainIfAlive(weak_from_this(), [row](KXPorPrivilegeMenuController& self) {
        // The reload comes before the selection, so that the path refers to rows of the new model.
        // The controller is held weakly: if it is gone by then, nothing runs.
        self.tableView_->reloadData();
        const plat::IndexPath path{0, row};
        self.tableView_->selectRowAtIndexPath(path, false, plat::TableViewScrollPosition::Top);
        // A row without a cell at the moment gives null and is skipped.
        if (auto cell = self.tableView_->cellForRowAtIndexPath(path)) cell->setSelected(true);
    });
}

long KXPorPrivilegeMenuController::numberOfRowsInSection(plat::TableView&, long) {
    if (type_ >= 3 && type_ <= 5) return propsmodel_ ? static_cast<long>(tiersOf(*propsmodel_).size()) : 0;
    if (type_ == 6) return tcmodel_ && tcmodel_->menu_info ? static_cast<long>(tcmodel_->menu_info->list.size()) : 0;
    return 0;
}

std::optional<double> KXPorPrivilegeMenuController::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    return scaling::portraitScale() * 50;
}

std::shared_ptr<plat::TableViewCell> KXPorPrivilegeMenuController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                         plat::IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<KXPorPrivilegeMenuCell>(table.dequeueReusableCell("KXPorPrivilegeMenuCell", path));
    const auto row = static_cast<std::size_t>(path.row);
    // binData compares ids as text, so the numeric type is passed on as "3", "4", "5" or "6".
    const std::string menuId = std::to_string(type_);
    if (!cell) return cell;
    // The row is checked against the model again, so a row beyond the current list comes back
    // unbound instead of reading past its end.
    if (type_ >= 3 && type_ <= 5 && propsmodel_ && row < tiersOf(*propsmodel_).size()) {
        const auto& tier = tiersOf(*propsmodel_)[row];
        cell->binData(tier->title, tier->is_open != 0, menuId);
    } else if (type_ == 6 && tcmodel_ && tcmodel_->menu_info && row < tcmodel_->menu_info->list.size()) {
        // Recharge tiers are passed as open, so they never carry a lock.
        cell->binData(tcmodel_->menu_info->list[row]->title, true, menuId);
    }
    return cell;
}

void KXPorPrivilegeMenuController::didSelectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    // Stored before selectBlock runs, so the block already sees the new row here.
    selectedIndexPath = path;
    if (auto cell = table.cellForRowAtIndexPath(path)) cell->setSelected(true);
    if (selectBlock) selectBlock(path.row);
}

void KXPorPrivilegeMenuController::didDeselectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    if (auto cell = table.cellForRowAtIndexPath(path)) cell->setSelected(false);
}

// ---- Portrait pane ---------------------------------------------------------------------------

void KXPorPrivilegeRightVc::registerHostedRow(
    const std::string& reuseIdentifier, std::function<std::shared_ptr<KXJHTierContentCell>(const std::string&)> make) {
    // Registering the same identifier again replaces the earlier maker, but only for panes created
    // afterwards, as each pane copies the registry into its table.
    hostedRows()[reuseIdentifier] = std::move(make);
}

std::shared_ptr<KXPorPrivilegeRightVc> KXPorPrivilegeRightVc::create() {
    auto vc = std::make_shared<KXPorPrivilegeRightVc>();
    vc->tableView_ = makeTierTable();
    auto& table = *vc->tableView_;
    table.setEstimatedRowHeight(scaling::portraitScale() * 378);
    for (const auto& [id, make] : hostedRows())
        table.registerClass(make, id);
    table.setDataSource(std::weak_ptr<plat::TableViewDataSource>(vc));
    table.setDelegate(std::weak_ptr<plat::TableViewDelegate>(vc));
    return vc;
}

void KXPorPrivilegeRightVc::bindViewWithPropsModel(KXJHActivityModel model, long type, long index) {
    // All three values are stored before the reload, because cellForRowAtIndexPath reads them to
    // choose, fill and bind the row.
    model_ = std::move(model);
    type_ = type;
    currentindex_ = index;
    tableView_->reloadData();
}

std::optional<double> KXPorPrivilegeRightVc::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    // The same 378 units that KXJHMakeTierPanel gives the pane's table, so the single row fills
    // it.
    return scaling::portraitScale() * 378;
}

std::shared_ptr<plat::TableViewCell> KXPorPrivilegeRightVc::cellForRowAtIndexPath(plat::TableView& table,
                                                                                  plat::IndexPath path) {
    const std::string id = type_ >= 3 && type_ <= 5 ? "KXPorPrivilegeRightCell" : "KXPorTotalChargeRightCell";
    auto cell = std::dynamic_pointer_cast<KXJHTierContentCell>(table.dequeueReusableCell(id, path));
    // If no content row comes back, or one of another class, a blank cell takes its place.
    if (!cell) return std::make_shared<plat::TableViewCell>(id);
    // Handed over before the bind, so that the row can use it while binding.
    cell->userInfo = userInfo_;
    if (model_) cell->bindViewWithPropsModel(*model_, currentindex_);
    cell->eventHandlerBlock =
        plat::weakly(weak_from_this(), [](KXPorPrivilegeRightVc& self, long type, const KXJHCellEventData& data) {
            if (self.eventHandlerBlock) self.eventHandlerBlock(type, data);
        });
    return cell;
}

KXJHTierPanel KXJHMakeTierPanel(KXPorContentGiftCell& page, double paneX, double paneWidth,
                                std::function<void(KXPorContentGiftCell& page, long index)> choose) {
    KXJHTierPanel panel;
    panel.contentBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_privilegift"));
    panel.contentBg->setUserInteractionEnabled(true);
    panel.contentBg->setFrame(page.s(plat::Rect{25, 95, 320, 378}));
    page.contentView()->addSubview(panel.contentBg);

    // The page must already be owned by a shared_ptr. Otherwise the lock gives null and taps in
    // the column never reach `choose`.
    std::weak_ptr<KXPorContentGiftCell> weak =
        std::static_pointer_cast<KXPorContentGiftCell>(page.weak_from_this().lock());
    panel.column = KXPorPrivilegeMenuController::create();
    panel.column->selectBlock = plat::weakly(weak, std::move(choose));
    panel.pane = KXPorPrivilegeRightVc::create();
    panel.pane->eventHandlerBlock = page.eventSender();
    auto holder = std::make_shared<plat::View>();
    holder->setFrame(page.s(plat::Rect{3, 3, 43, 378}));
    // The mask sits on a holder so that it rounds only the column's two left corners and leaves
    // the pane alone. Starting at 3 and 372 tall, it ends at 375 of the panel's 378, which leaves
    // the same 3 units clear at the bottom as at the top.
    holder->layer().setMask(plat::RoundedRectMask{page.s(plat::Rect{0, 0, 43, 372}), page.s(22),
                                                  plat::corner::TopLeft | plat::corner::BottomLeft});
    panel.contentBg->addSubview(holder);
    holder->addSubview(panel.column->tableView());
    panel.column->tableView()->setFrame(page.s(plat::Rect{0, 0, 43, 378}));
    panel.contentBg->addSubview(panel.pane->tableView());
    panel.pane->tableView()->setFrame(page.s(plat::Rect{paneX, 0, paneWidth, 378}));
    // The caller has to keep `column` and `pane`: the view tree holds only their tables, and those
    // refer to their data sources and delegates weakly.
    return panel;
}
