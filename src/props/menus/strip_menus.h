#pragma once
// The portrait menus: horizontal strips of tabs across the top of their windows. The gift strip
// serves the gift and discount windows, the mall strip the props mall window.
#include <memory>
#include <string>

#include "props/menus/menu_lists.h"

class KXPorGiftMenuCell : public KXJHStripEntry {
public:
    explicit KXPorGiftMenuCell(std::string reuseIdentifier = "KXPorGiftMenuCell");
    std::string className() const override { return "KXPorGiftMenuCell"; }
    // Menu "9" takes the smaller font.
    void bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) override;
    void setSelected(bool selected) override;
};

class KXPorGiftsMenuView : public KXJHMenuStrip {
public:
    KXPorGiftsMenuView();
    std::string className() const override { return "KXPorGiftsMenuView"; }
};

class KXPorMallMenuCell : public KXJHStripEntry {
public:
    explicit KXPorMallMenuCell(std::string reuseIdentifier = "KXPorMallMenuCell");
    std::string className() const override { return "KXPorMallMenuCell"; }
    void setSelected(bool selected) override;
};

class KXPorMallMenuView : public KXJHMenuStrip {
public:
    KXPorMallMenuView();
    std::string className() const override { return "KXPorMallMenuView"; }
};
