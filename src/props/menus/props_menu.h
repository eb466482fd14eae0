#pragma once
// The landscape props mall window's menu: a vertical table of plates, staggered to the right
// down the first five rows, the selected plate in its own art and a larger font.
#include <memory>
#include <string>

#include "props/menus/menu_lists.h"

class KXJHPropsMenuCell : public KXJHTableEntry {
public:
    explicit KXJHPropsMenuCell(std::string reuseIdentifier = "KXJHPropsMenuCell");
    PLAT_CLASS_NAME("KXJHPropsMenuCell")
    // Moves the plate and its red dot by the row's stagger; the label stays.
    void bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) override;
    void setSelected(bool selected, bool animated = false) override;

    // The plate's horizontal offset of a row, on the design canvas.
    static double staggerOfRow(long row);
};

class KXJHPropsMenuController : public KXJHMenuTableController {
public:
    KXJHPropsMenuController();
    PLAT_CLASS_NAME("KXJHPropsMenuController")
    // The row left behind is redrawn in the unselected look.
    void didDeselectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
};
