#include "props/menus/props_menu.h"

#include <array>

namespace {

using plat::Color;

const Color kMallBrown = Color::rgb255(113, 51, 39);
const Color kMallRed = Color::rgb255(155, 66, 17);

const KXJHMenuLook kPropsMenuLook{
    true,
    {0, 0, 75, 52},
    {0, 0, 75, 52},
    {0, 0, 12, 12},
    "FZCuYuan-M03S",
    10,
    kMallBrown,
    "ZIDUDIRE.bundle/mall/page_menu_selected",
    {},
    {"ZIDUDIRE.bundle/mall/page_menu_selected", nullptr, kMallRed, kMallRed, 12, std::nullopt},
    {"ZIDUDIRE.bundle/mall/page_menu_unselected", nullptr, kMallBrown, kMallBrown, 10, std::nullopt},
};

}  // namespace

KXJHPropsMenuCell::KXJHPropsMenuCell(std::string reuseIdentifier)
    : KXJHTableEntry(std::move(reuseIdentifier), kPropsMenuLook) {}

double KXJHPropsMenuCell::staggerOfRow(long row) {
    static constexpr std::array<double, 5> kStagger{0, 0, 1, 3, 5};
    return row >= 0 && row < static_cast<long>(kStagger.size()) ? kStagger[static_cast<std::size_t>(row)] : 0;
}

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

void KXJHPropsMenuController::didDeselectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    table.reloadRowsAtIndexPaths({path});
}
