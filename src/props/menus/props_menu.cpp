/*
 * Defines the look, the cell and the controller of a vertical menu table. The controller passes
 * its base the cell's class name, a factory and the design row height. Binding places the plate by
 * row, and a selection change reapplies the look.
 */
#include "props/menus/props_menu.h"
#include "props/frame/page_layout.h"

#include <array>

namespace {

using plat::Color;

const KXJHMenuLook kPropsMenuLook{
    .landscape = true,
    .bgFrame = {0, 0, 75, 52},
    .labelFrame = {0, 0, 75, 52},
    .hintFrame = {0, 0, 12, 12},
    .font = "FZCuYuan-M03S",
    .fontSize = 10,
    .labelColour = kxjh_ink::kMallBrown,
    .bgArt = "ZIDUDIRE.bundle/mall/page_menu_selected",
    .discountIds = {},
    .selected = {.art = "ZIDUDIRE.bundle/mall/page_menu_selected",
                 .discountArt = nullptr,
                 .colour = kxjh_ink::kMallRed,
                 .discountColour = kxjh_ink::kMallRed,
                 .fontSize = 12,
                 .labelFrame = std::nullopt},
    .unselected = {.art = "ZIDUDIRE.bundle/mall/page_menu_unselected",
                   .discountArt = nullptr,
                   .colour = kxjh_ink::kMallBrown,
                   .discountColour = kxjh_ink::kMallBrown,
                   .fontSize = 10,
                   .labelFrame = std::nullopt},
};

}  // namespace

KXJHPropsMenuCell::KXJHPropsMenuCell(std::string reuseIdentifier)
    : KXJHTableEntry(std::move(reuseIdentifier), kPropsMenuLook) {}

// Row 3 gives 3 and row 4 gives 5; row 5 onwards and negative rows give 0. The range is checked
// before the cast, since a negative row would turn into a huge index.
double KXJHPropsMenuCell::staggerOfRow(long row) {
    static constexpr std::array<double, 5> kStagger{0, 0, 1, 3, 5};
    return row >= 0 && row < static_cast<long>(kStagger.size()) ? kStagger[static_cast<std::size_t>(row)] : 0;
}

// Both frames are rebuilt on every bind, so a reused cell drops the offset of its former row. At
// row 4 the plate spans 5 to 80 on the design canvas before scaling.
void KXJHPropsMenuCell::bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) {
    KXJHTableEntry::bindDta(item, path);
    const double x = staggerOfRow(path.row);
    bgImage()->setFrame(look().s(plat::Rect{x, 0, 75, 52}));
    hintImage()->setFrame(look().s(plat::Rect{x, 0, 12, 12}));
}

void KXJHPropsMenuCell::setSelected(bool selected, bool animated) {
    KXJHTableEntry::setSelected(selected, animated);
    applyLook(selected);
}

KXJHPropsMenuController::KXJHPropsMenuController()
    : KXJHMenuTableController(
          "KXJHPropsMenuCell", [](const std::string& id) { return KXJHMakeMenuEntry<KXJHPropsMenuCell>(id); }, 52) {}

// Reloading makes the table ask for this one row's cell again.
void KXJHPropsMenuController::didDeselectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    table.reloadRowsAtIndexPaths({path});
}
