/*
 * Draws a landscape menu of gift rows and the tier sub-menu belonging to the row that was tapped.
 * A tap arrives through the shared menu steps, which let the controller flip its expanded flag and
 * write that flag and the row's rectangle onto the tapped item before the selection block receives
 * it. The sub-menu is handed its tiers and menu row together, queues a reload and a selection, and
 * reports later taps through its own block. In both tables, binding must come before the selected
 * look is applied, because the bound menu id decides between the normal and the discount art.
 */
#include "props/menus/gifts_menu.h"
#include "props/frame/page_layout.h"

#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace {

using plat::Color;

double s(double x) { return x * scaling::landscapeScale(); }

// Entries keep a reference to this look, not a copy, so it has to outlive them; that is why it
// sits at namespace scope. Neither state sets a font size, so the label keeps 16 throughout. Both
// states set a label frame, so the centred text moves back when a row is deselected: its middle is
// at 48 when selected and at 40 when not, before scaling.
const KXJHMenuLook kGiftMenuLook{
    .landscape = true,
    .bgFrame = {0, 0, 96, 38},
    .labelFrame = {0, 0, 80, 38},
    .hintFrame = {0, 0, 10, 10},
    .font = "YouSheBiaoTiHei",
    .fontSize = 16,
    .labelColour = std::nullopt,
    .bgArt = nullptr,
    .discountIds = {"2", "4", "7", "18", "19", "20"},
    .selected = {.art = "ZIDUDIRE.bundle/gifts/page_menu_selected",
                 .discountArt = "ZIDUDIRE.bundle/gifts/page_discount_selected",
                 .colour = kxjh_ink::kTitle,
                 .discountColour = kxjh_ink::kDiscount,
                 .fontSize = 0,
                 .labelFrame = plat::Rect{0, 0, 96, 38}},
    .unselected = {.art = "ZIDUDIRE.bundle/gifts/page_menu_unselected",
                   .discountArt = "ZIDUDIRE.bundle/gifts/page_discount_unselected",
                   .colour = kxjh_ink::kIdle,
                   .discountColour = kxjh_ink::kDiscountIdle,
                   .fontSize = 0,
                   .labelFrame = plat::Rect{0, 0, 80, 38}},
};

// The tier rows: the blue variant for the discount window's tier activity and its kin.
const std::set<std::string> kBlueTierIds{"2", "4", "7"};
// KXJHApplyStateLook reads just the art and colours of a tier state. The font and frame of a tier
// row come from the cell itself, so a size or frame entered here would have no effect.
const KXJHMenuStateLook kTierSelected{
    .art = "ZIDUDIRE.bundle/gifts/page_submenu_selected",
    .discountArt = "ZIDUDIRE.bundle/gifts/page_subdis_selected",
    .colour = kxjh_ink::kTitle,
    .discountColour = kxjh_ink::kDiscount,
    .fontSize = 0,
    .labelFrame = std::nullopt,
};
const KXJHMenuStateLook kTierUnselected{
    .art = "ZIDUDIRE.bundle/gifts/page_submenu_unselected",
    .discountArt = "ZIDUDIRE.bundle/gifts/page_subdis_unselected",
    .colour = Color::rgb255(157, 132, 78),
    .discountColour = Color::rgb255(113, 142, 158),
    .fontSize = 0,
    .labelFrame = std::nullopt,
};

// `bounds` is used as given, so callers scale it first. Either text may be empty: the menu rows
// put the image after the name, the locked tiers put it before the title.
plat::AttributedString withInlineImage(const std::string& before, const char* art, const plat::Rect& bounds,
                                       const std::string& after) {
    plat::AttributedString text(before);
    text.append(plat::AttributedString::withAttachment({plat::Image::named(art), bounds}));
    text.append(after);
    return text;
}

}  // namespace

// ---- Rows ---------------------------------------------------------------------------------------------

KXJHGiftMenuCell::KXJHGiftMenuCell(std::string reuseIdentifier)
    : KXJHTableEntry(std::move(reuseIdentifier), kGiftMenuLook) {}

// The base call comes first because it stores the item and writes the plain name, which stays for
// menus without an arrow. For "3", "4" and "5" the label is then written again with the arrow at
// its end; "4" takes the discount arrow. A null item keeps the blank text the base gave it.
void KXJHGiftMenuCell::bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) {
    KXJHTableEntry::bindDta(item, path);
    if (!item) return;
    const std::string& id = item->menu_id;
    if (id != "3" && id != "4" && id != "5") return;
    const char* arrow = id == "4" ? "ZIDUDIRE.bundle/gifts/page_dis_down" : "ZIDUDIRE.bundle/gifts/page_menu_down";
    menuLabel()->setAttributedText(withInlineImage(item->menu_name, arrow, {s(2), 0, s(10), s(6)}, {}));
}

// The look depends on the bound item as well as on `selected`, so a row bound to another menu
// needs this call again to get the right art.
void KXJHGiftMenuCell::setSelected(bool selected, bool animated) {
    KXJHTableEntry::setSelected(selected, animated);
    applyLook(selected);
}

// ---- Menu -----------------------------------------------------------------------------------------

KXJHGiftsMenuController::KXJHGiftsMenuController()
    : KXJHMenuTableController(
          "KXJHGiftMenuCell", [](const std::string& id) { return KXJHMakeMenuEntry<KXJHGiftMenuCell>(id); }, 40) {}

void KXJHGiftsMenuController::viewDidLoad() {
    KXJHMenuTableController::viewDidLoad();
    isExpand_ = false;
}

// Runs while selectedIndexPath() still names the previously selected row, which is how a second
// tap is told from a first. With row 2 selected and expanded, a tap on row 2 gives false and a tap
// on row 5 gives true. A row selected by binding, with the flag still false, expands on its first
// tap. `item` is used without a null check because didTapEntry has already turned away rows that
// have no item.
void KXJHGiftsMenuController::willSelectTappedEntry(const plat::IndexPath& path) {
    isExpand_ = selectedIndexPath() == path ? !isExpand_ : true;
    auto item = itemAt(path.row);
    if (isExpand_) {
        // Without a cell for the row there is nothing to measure, and the item keeps the rectangle
        // it had.
        if (auto row = tableView()->cellForRowAtIndexPath(path)) {
            // The window's own view holds the menu table: the sub-menu is placed in it.
            auto table = row->superview();
            auto holder = table ? table->superview() : nullptr;
            // The content view's frame is expressed in the row's coordinates, so the row is the
            // one that converts it.
            const plat::Rect r = row->convertRectTo(row->contentView()->frame(), holder.get());
            item->touchRect = {r.origin.x, r.origin.y, r.size.width, r.size.height};
        }
    }
    // Written when collapsing too, and before didTapEntry calls the selection block, so the block
    // can read the new state from the item.
    item->isExpand = isExpand_;
}

// ---- Tier sub-menu ---------------------------------------------------------------------------------

KXJHMenuSubViewCell::KXJHMenuSubViewCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {
    // The built-in highlight is off because setSelected shows the state by swapping art and text
    // colour.
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    // The art under the text, whichever is first asked for.
    bgImage();
    label();
}

std::shared_ptr<plat::ImageView> KXJHMenuSubViewCell::bgImage() {
    if (!bgImage_) {
        bgImage_ = std::make_shared<plat::ImageView>();
        contentView()->addSubview(bgImage_);
    }
    return bgImage_;
}

std::shared_ptr<plat::Label> KXJHMenuSubViewCell::label() {
    if (!label_) {
        label_ = std::make_shared<plat::Label>();
        label_->setFont(plat::Font::named("YouSheBiaoTiHei", s(12)));
        label_->setTextColor(kxjh_ink::kTitle);
        label_->setTextAlignment(plat::TextAlignment::Center);
        contentView()->addSubview(label_);
    }
    return label_;
}

// Keeps the menu id for setSelected, which picks the blue or the normal art by it. Both branches
// write the whole label text, so a reused row does not carry over the lock or title of its former
// tier.
void KXJHMenuSubViewCell::binData(const List& tier, const std::string& menuId) {
    menu_id_ = menuId;
    if (tier.is_open != 0) {
        label()->setText(tier.title);
        return;
    }
    const char* lock =
        kBlueTierIds.contains(menuId) ? "ZIDUDIRE.bundle/gifts/image_blue_lock" : "ZIDUDIRE.bundle/gifts/image_lock";
    label()->setAttributedText(withInlineImage({}, lock, {s(-2), 0, s(10), s(10)}, tier.title));
}

// The blue set is narrower than the menu rows' discount set. A tier of menu "7" gets the blue art,
// while a tier of menu "18" gets the normal art although its menu row has the discount look.
void KXJHMenuSubViewCell::setSelected(bool selected, bool animated) {
    plat::TableViewCell::setSelected(selected, animated);
    KXJHApplyStateLook(selected ? kTierSelected : kTierUnselected, kBlueTierIds.contains(menu_id_), *bgImage(),
                       *label());
}

// Frames are set here because the content width can change after construction. The height is fixed
// at s(30), matching the row height given in create() and heightForRowAtIndexPath.
void KXJHMenuSubViewCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect frame{0, 0, contentView()->bounds().width(), s(30)};
    bgImage()->setFrame(frame);
    label()->setFrame(frame);
}

// The view is its own data source and delegate, and weak pointers to itself can be made only once
// a shared pointer owns it, so this cannot be done in the constructor. A view constructed directly
// has neither role set and no cell class registered.
std::shared_ptr<KXJHMenuSubView> KXJHMenuSubView::create() {
    auto view = std::make_shared<KXJHMenuSubView>();
    view->setDataSource(std::weak_ptr<plat::TableViewDataSource>(view));
    view->setDelegate(std::weak_ptr<plat::TableViewDelegate>(view));
    KXJHSetUpMenuTable(*view, s(30));
    view->registerClass<KXJHMenuSubViewCell>("KXJHMenuSubViewCell");
    return view;
}

KXJHMenuSubView::KXJHMenuSubView() : plat::TableView(plat::Rect{}) {}

void KXJHMenuSubView::setMenuInfoModel(std::shared_ptr<Menu_Info> info, std::shared_ptr<KXJHMenuItem> item,
                                       long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    menuInfo_ = std::move(info);
    item_ = std::move(item);
    // The new tiers are stored even when this returns early; the rows on screen then stay as they
    // were until some later reload.
    if (!menuInfo_ || index < 0 || static_cast<std::size_t>(index) >= menuInfo_->list.size()) return;
    auto self = std::static_pointer_cast<KXJHMenuSubView>(shared_from_this());
    // The block holds the view strongly, so the view lives at least until the block has run.
    plat::DispatchQueue::main().async([self, index] {
        self->reloadData();
        // Another call may have replaced the tiers before this block runs. If index 3 was queued
        // for five tiers and two are stored by now, the table reloads and nothing is selected.
        if (!self->menuInfo_ || static_cast<std::size_t>(index) >= self->menuInfo_->list.size()) return;
        self->selectRowAtIndexPath(plat::IndexPath{0, index}, false, plat::TableViewScrollPosition::Top);
    });
}

long KXJHMenuSubView::numberOfRowsInSection(plat::TableView&, long) {
    return menuInfo_ ? static_cast<long>(menuInfo_->list.size()) : 0;
}

std::shared_ptr<plat::TableViewCell> KXJHMenuSubView::cellForRowAtIndexPath(plat::TableView& table,
                                                                            plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<KXJHMenuSubViewCell>(table.dequeueReusableCell("KXJHMenuSubViewCell", path));
    if (!cell) {
        plat::logError("props", "no tier row");
        return std::make_shared<plat::TableViewCell>();
    }
    // The rows shown can be those of tiers replaced without a reload (an empty list is not shown).
    const auto row = static_cast<std::size_t>(path.row);
    // A row past the end and a null entry in the list both end as a null tier, which is bound as a
    // default List.
    const auto tier = menuInfo_ && row < menuInfo_->list.size() ? menuInfo_->list[row] : nullptr;
    cell->binData(tier ? *tier : List{}, item_ ? item_->menu_id : std::string());
    return cell;
}

std::optional<double> KXJHMenuSubView::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) { return s(30); }

void KXJHMenuSubView::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath path) {
    // The qualified name is needed: this class's two-argument data source method hides the table's
    // own lookup of a displayed cell. The lookup can give null, in which case just the block is
    // called.
    if (auto cell = plat::TableView::cellForRowAtIndexPath(path)) cell->setSelected(true);
    if (selectBlock_) selectBlock_(path.row);
}
