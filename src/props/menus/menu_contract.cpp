/*
 * Runs the steps the menus share and builds the entries they show. Binding, a tap and a red-dot
 * answer all end in the list view's reloadEntries and selectEntry, which the concrete menu
 * supplies along with a weak pointer to itself. The menu owns the items, the red-dot list and the
 * selected path, and entries receive the dots before they are bound. An entry is constructed, laid
 * out once by drawIt, then bound, and takes its state look from the item bound last.
 */
#include "props/menus/menu_contract.h"

#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view.h"

namespace {
constexpr const char* kRedDotArt = "ZIDUDIRE.bundle/gifts/menu_hint";
}

// ---- The contract --------------------------------------------------------------------------------

std::shared_ptr<KXJHPropsGiftsViewModel> KXJHMenuContract::viewModel() {
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    return viewModel_;
}

// Doubles as the range test for the callers: null means there is nothing to select or report at
// this index.
std::shared_ptr<KXJHMenuItem> KXJHMenuContract::itemAt(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= menuArray_.size()) return nullptr;
    return menuArray_[static_cast<std::size_t>(index)];
}

// With an index outside the list, the new items are stored but the selected path stays as it was,
// and the entries are next reloaded by the red-dot answer.
void KXJHMenuContract::bindMeniWithArray(KXJHMenuList list, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    menuArray_ = std::move(list);
    if (itemAt(index)) {
        std::weak_ptr<KXJHMenuContract> weak = weakMenu();
        plat::onMainIfAlive(weak, [index](KXJHMenuContract& self) {
            self.reloadEntries();
            // Bound again meanwhile with a list too short for the index: nothing to select.
            auto item = self.itemAt(index);
            if (!item) return;
            const plat::IndexPath path{0, index};
            self.selectEntry(path);
            // The block runs before the path is stored, so selectedIndexPath() still gives the
            // earlier path inside it. On a tap the path is stored first.
            if (self.cellMenuSelectedBlock_) self.cellMenuSelectedBlock_(item, index);
            self.selectedIndexPath_ = path;
        });
    }
    refreshRedList();
}

void KXJHMenuContract::refreshRedList() {
    PLAT_REQUIRE_MAIN_THREAD();
    std::weak_ptr<KXJHMenuContract> weak = weakMenu();
    viewModel()->getBootRedlistStatusWithInfoModel(
        userInfo_ ? *userInfo_ : KXJSuperRoleModel{},
        plat::weakly(weak,
                     [](KXJHMenuContract& self, const std::optional<KXJHRedList>& list) {
                         // A successful answer without a list counts as an empty one and clears
                         // the dots; a failure leaves the former list in place.
                         self.listArray_ = list.value_or(KXJHRedList{});
                         self.reloadEntries();
                         const auto& path = self.selectedIndexPath_;
                         // The menu may have shrunk since the selection. With path row 5 and three
                         // items left, the list view's selection is cleared, while the stored path
                         // remains 5.
                         self.selectEntry(path && self.itemAt(path->row) ? path : std::nullopt);
                     }),
        [](const std::optional<std::string>&) {});
}

// The order matters. The look's reaction has to see the previous selected path, since the gift
// menu compares it with the tapped one to toggle. The block comes last so that it finds the path
// and item up to date. Holding `item` keeps it alive even if the block binds a new list.
void KXJHMenuContract::didTapEntry(const plat::IndexPath& path) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto item = itemAt(path.row);
    if (!item) return;
    refreshRedList();
    willSelectTappedEntry(path);
    selectedIndexPath_ = path;
    selectEntry(path);
    if (cellMenuSelectedBlock_) cellMenuSelectedBlock_(item, path.row);
}

// The loop does not stop at the first match, so the last record of a menu decides: statuses 1 then
// 0 give no dot.
bool KXJHMenuContract::showsRedDot(const KXJHRedList& list, const std::string& menuId) {
    bool shows = false;
    for (const auto& record : list) {
        if (record.menu_id == menuId) shows = record.red_status != 0;
    }
    return shows;
}

// ---- Entries ------------------------------------------------------------------------------------

double KXJHMenuLook::s(double x) const {
    return x * (landscape ? scaling::landscapeScale() : scaling::portraitScale());
}

// The origin is scaled as well as the size: at a scale of 1.5, {10, 0, 80, 38} becomes {15, 0,
// 120, 57}.
plat::Rect KXJHMenuLook::s(const plat::Rect& r) const {
    return {s(r.origin.x), s(r.origin.y), s(r.size.width), s(r.size.height)};
}

// Discount art and discount colour go together: a look without discount art uses its normal colour
// even for a discount menu. Font size and label frame are left to applyLook.
void KXJHApplyStateLook(const KXJHMenuStateLook& look, bool discount, plat::ImageView& bg, plat::Label& label) {
    const bool useDiscount = discount && look.discountArt != nullptr;
    bg.setImage(plat::Image::named(useDiscount ? look.discountArt : look.art));
    label.setTextColor(useDiscount ? look.discountColour : look.colour);
}

// `look` is kept by reference and must outlive the entry. No pieces are made here; drawIt creates
// them.
template <class Base>
KXJHMenuEntry<Base>::KXJHMenuEntry(std::string reuseIdentifier, const KXJHMenuLook& look)
    : Base(std::move(reuseIdentifier)), look_(look) {
    // Collection cells have no selection style; since Base is a template parameter, this call is
    // not compiled for them.
    if constexpr (std::is_base_of_v<plat::TableViewCell, Base>) {
        this->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    }
    this->setBackgroundColor(plat::Color::clear());
    this->contentView()->setBackgroundColor(plat::Color::clear());
}

template <class Base>
std::shared_ptr<plat::ImageView> KXJHMenuEntry<Base>::bgImage() {
    if (!bgImage_) {
        bgImage_ = std::make_shared<plat::ImageView>(look_.bgArt ? plat::Image::named(look_.bgArt) : nullptr);
        this->contentView()->addSubview(bgImage_);
    }
    return bgImage_;
}

template <class Base>
std::shared_ptr<plat::Label> KXJHMenuEntry<Base>::menuLabel() {
    if (!menuLabel_) {
        menuLabel_ = std::make_shared<plat::Label>();
        menuLabel_->setFont(plat::Font::named(look_.font, look_.s(look_.fontSize)));
        menuLabel_->setTextAlignment(plat::TextAlignment::Center);
        if (look_.labelColour) menuLabel_->setTextColor(*look_.labelColour);
        this->contentView()->addSubview(menuLabel_);
    }
    return menuLabel_;
}

template <class Base>
std::shared_ptr<plat::ImageView> KXJHMenuEntry<Base>::hintImage() {
    if (!hintImage_) {
        hintImage_ = std::make_shared<plat::ImageView>(plat::Image::named(kRedDotArt));
        hintImage_->setHidden(true);
        this->contentView()->addSubview(hintImage_);
    }
    return hintImage_;
}

// These first reads fix the stacking: background, then text, then the dot on top. Reading a piece
// earlier would add it earlier and change that order.
template <class Base>
void KXJHMenuEntry<Base>::drawIt() {
    bgImage()->setFrame(look_.s(look_.bgFrame));
    menuLabel()->setFrame(look_.s(look_.labelFrame));
    hintImage()->setFrame(look_.s(look_.hintFrame));
}

// setListArray must come before this, because the dot is worked out here from the list held at
// that moment. Text and dot are both rewritten, so a null item leaves a blank entry without a dot.
template <class Base>
void KXJHMenuEntry<Base>::bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath&) {
    itemCell_ = item;
    menuLabel()->setText(item ? item->menu_name : std::string());
    hintImage()->setHidden(!(item && KXJHMenuContract::showsRedDot(listArray_, item->menu_id)));
}

template <class Base>
void KXJHMenuEntry<Base>::applyLook(bool selected) {
    const KXJHMenuStateLook& state = selected ? look_.selected : look_.unselected;
    const bool discount = itemCell_ && look_.discountIds.contains(itemCell_->menu_id);
    KXJHApplyStateLook(state, discount, *bgImage(), *menuLabel());
    // A size or frame set by one state stays until something replaces it, so a look that sets one
    // for `selected` needs one for `unselected` too, or the label will not change back.
    if (state.fontSize > 0) menuLabel()->setFont(plat::Font::named(look_.font, look_.s(state.fontSize)));
    if (state.labelFrame) menuLabel()->setFrame(look_.s(*state.labelFrame));
}

// The member bodies live in this source file, so a further cell base needs its own line here or
// its entries will not link.
template class KXJHMenuEntry<plat::TableViewCell>;
template class KXJHMenuEntry<plat::CollectionViewCell>;
