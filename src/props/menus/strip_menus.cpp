#include "props/menus/strip_menus.h"

#include "platform/ui/font.h"

namespace {

using plat::Color;

const KXJHMenuLook kGiftStripLook{
    false,
    {0, 0, 55, 36},
    {0, 15, 55, 18},
    {45, 5, 10, 10},
    "YouSheBiaoTiHei",
    12,
    std::nullopt,
    nullptr,
    {"2", "4", "7", "18", "19", "20"},
    {"ZIDUDIRE.bundle/portrait/page_menu_selected", "ZIDUDIRE.bundle/portrait/pagedis_menu_selected",
     Color::rgb255(114, 68, 11), Color::rgb255(6, 60, 118), 0, std::nullopt},
    {"ZIDUDIRE.bundle/portrait/page_menu_unselected", "ZIDUDIRE.bundle/portrait/pagedis_menu_unselected",
     Color::rgb255(103, 81, 48), Color::rgb255(87, 115, 130), 0, std::nullopt},
};

const Color kMallBrown = Color::rgb255(113, 51, 39);
const Color kMallRed = Color::rgb255(155, 66, 17);

const KXJHMenuLook kMallStripLook{
    false,
    {0, 0, 96, 41},
    {0, 2, 96, 38},
    {86, 5, 10, 10},
    "FZLanTingHeiS-H-GB",
    18,
    kMallBrown,
    "ZIDUDIRE.bundle/portrait/pagemall_menu_selected",
    {},
    {"ZIDUDIRE.bundle/portrait/pagemall_menu_selected", nullptr, kMallRed, kMallRed, 19, plat::Rect{0, 0, 96, 38}},
    {"ZIDUDIRE.bundle/portrait/pagemall_menu_unselected", nullptr, kMallBrown, kMallBrown, 17,
     plat::Rect{0, 2, 96, 38}},
};

}  // namespace

KXPorGiftMenuCell::KXPorGiftMenuCell(std::string reuseIdentifier)
    : KXJHStripEntry(std::move(reuseIdentifier), kGiftStripLook) {}

void KXPorGiftMenuCell::bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) {
    KXJHStripEntry::bindDta(item, path);
    const double size = item && item->menu_id == "9" ? 11 : 12;
    menuLabel()->setFont(plat::Font::named(look().font, look().s(size)));
}

void KXPorGiftMenuCell::setSelected(bool selected) {
    KXJHStripEntry::setSelected(selected);
    applyLook(selected);
}

KXPorGiftsMenuView::KXPorGiftsMenuView()
    : KXJHMenuStrip("KXPorGiftMenuCell", [](const std::string& id) { return KXJHMakeMenuEntry<KXPorGiftMenuCell>(id); },
                    {55, 36}) {}

KXPorMallMenuCell::KXPorMallMenuCell(std::string reuseIdentifier)
    : KXJHStripEntry(std::move(reuseIdentifier), kMallStripLook) {}

void KXPorMallMenuCell::setSelected(bool selected) {
    KXJHStripEntry::setSelected(selected);
    applyLook(selected);
}

KXPorMallMenuView::KXPorMallMenuView()
    : KXJHMenuStrip("KXPorMallMenuCell", [](const std::string& id) { return KXJHMakeMenuEntry<KXPorMallMenuCell>(id); },
                    {96, 41}) {}
