/*
 * Defines two tab looks with their cells and strips. Each strip hands its base a cell class name,
 * a factory for that cell and the design size of one tab. The cells then apply their look whenever
 * selection changes; the gift cell also picks its font size while binding, whereas the mall cell
 * takes its sizes from the look.
 */
#include "props/menus/strip_menus.h"
#include "props/frame/page_layout.h"

#include "platform/ui/font.h"

namespace {

using plat::Color;

// Both states carry font size 0 and no label frame, as the cell sets the size per item in bindDta.
// The hint ends flush with the tab's right edge: 45 + 10 = 55.
const KXJHMenuLook kGiftStripLook{
    .landscape = false,
    .bgFrame = {0, 0, 55, 36},
    .labelFrame = {0, 15, 55, 18},
    .hintFrame = {45, 5, 10, 10},
    .font = "YouSheBiaoTiHei",
    .fontSize = 12,
    .labelColour = std::nullopt,
    .bgArt = nullptr,
    .discountIds = {"2", "4", "7", "18", "19", "20"},
    .selected = {.art = "ZIDUDIRE.bundle/portrait/page_menu_selected",
                 .discountArt = "ZIDUDIRE.bundle/portrait/pagedis_menu_selected",
                 .colour = Color::rgb255(114, 68, 11),
                 .discountColour = kxjh_ink::kDiscount,
                 .fontSize = 0,
                 .labelFrame = std::nullopt},
    .unselected = {.art = "ZIDUDIRE.bundle/portrait/page_menu_unselected",
                   .discountArt = "ZIDUDIRE.bundle/portrait/pagedis_menu_unselected",
                   .colour = kxjh_ink::kIdle,
                   .discountColour = kxjh_ink::kDiscountIdle,
                   .fontSize = 0,
                   .labelFrame = std::nullopt},
};

// The selected label grows from 17 to 19 and sits 2 units higher, its height staying 38.
const KXJHMenuLook kMallStripLook{
    .landscape = false,
    .bgFrame = {0, 0, 96, 41},
    .labelFrame = {0, 2, 96, 38},
    .hintFrame = {86, 5, 10, 10},
    .font = "FZLanTingHeiS-H-GB",
    .fontSize = 18,
    .labelColour = kxjh_ink::kMallBrown,
    .bgArt = "ZIDUDIRE.bundle/portrait/pagemall_menu_selected",
    .discountIds = {},
    .selected = {.art = "ZIDUDIRE.bundle/portrait/pagemall_menu_selected",
                 .discountArt = nullptr,
                 .colour = kxjh_ink::kMallRed,
                 .discountColour = kxjh_ink::kMallRed,
                 .fontSize = 19,
                 .labelFrame = plat::Rect{0, 0, 96, 38}},
    .unselected = {.art = "ZIDUDIRE.bundle/portrait/pagemall_menu_unselected",
                   .discountArt = nullptr,
                   .colour = kxjh_ink::kMallBrown,
                   .discountColour = kxjh_ink::kMallBrown,
                   .fontSize = 17,
                   .labelFrame = plat::Rect{0, 2, 96, 38}},
};

}  // namespace

KXPorGiftMenuCell::KXPorGiftMenuCell(std::string reuseIdentifier)
    : KXJHStripEntry(std::move(reuseIdentifier), kGiftStripLook) {}

// A null item is tested before its menu_id is read and gets size 12. The font is set on every
// bind, so a cell reused after menu "9" returns from 11 to 12.
void KXPorGiftMenuCell::bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) {
    KXJHStripEntry::bindDta(item, path);
    const double size = item && item->menu_id == "9" ? 11 : 12;
    menuLabel()->setFont(plat::Font::named(look().font, look().s(size)));
}

void KXPorGiftMenuCell::setSelected(bool selected) {
    KXJHStripEntry::setSelected(selected);
    applyLook(selected);
}

// The item size repeats the width and height of bgFrame in kGiftStripLook; change the two
// together, or plate and tab no longer match.
KXPorGiftsMenuView::KXPorGiftsMenuView()
    : KXJHMenuStrip("KXPorGiftMenuCell", [](const std::string& id) { return KXJHMakeMenuEntry<KXPorGiftMenuCell>(id); },
                    {55, 36}) {}

KXPorMallMenuCell::KXPorMallMenuCell(std::string reuseIdentifier)
    : KXJHStripEntry(std::move(reuseIdentifier), kMallStripLook) {}

void KXPorMallMenuCell::setSelected(bool selected) {
    KXJHStripEntry::setSelected(selected);
    applyLook(selected);
}

// 96 by 41 is likewise the bgFrame size of kMallStripLook.
KXPorMallMenuView::KXPorMallMenuView()
    : KXJHMenuStrip("KXPorMallMenuCell", [](const std::string& id) { return KXJHMakeMenuEntry<KXPorMallMenuCell>(id); },
                    {96, 41}) {}
