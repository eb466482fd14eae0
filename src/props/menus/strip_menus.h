#pragma once
// The portrait menus: horizontal strips of tabs across the top of their windows. The gift strip
// serves the gift and discount windows, the mall strip the props mall window.
#include <memory>
#include <string>

#include "props/menus/menu_lists.h"

class KXPorGiftMenuCell : public KXJHStripEntry {
public:
    explicit KXPorGiftMenuCell(std::string reuseIdentifier = "KXPorGiftMenuCell");
    PLAT_CLASS_NAME("KXPorGiftMenuCell")
    // Menu "9" takes the smaller font.
    void bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) override;
    void setSelected(bool selected) override;
};

class KXPorGiftsMenuView : public KXJHMenuStrip {
public:
    KXPorGiftsMenuView();
    PLAT_CLASS_NAME("KXPorGiftsMenuView")
};

class KXPorMallMenuCell : public KXJHStripEntry {
public:
    explicit KXPorMallMenuCell(std::string reuseIdentifier = "KXPorMallMenuCell");
    PLAT_CLASS_NAME("KXPorMallMenuCell")
    void setSelected(bool selected) override;
};

class KXPorMallMenuView : public KXJHMenuStrip {
public:
    KXPorMallMenuView();
    PLAT_CLASS_NAME("KXPorMallMenuView")
};
