#pragma once
// The landscape gift and discount windows' menu: a vertical table of rows with red dots, whose
// selected row toggles the window's tier sub-menu, and that tier sub-menu with its lock glyphs.
#include <memory>
#include <string>

#include "props/frame/cell_event.h"
#include "props/menus/menu_lists.h"
#include "props/models/activity_payloads.h"

class KXJHGiftMenuCell : public KXJHTableEntry {
public:
    explicit KXJHGiftMenuCell(std::string reuseIdentifier = "KXJHGiftMenuCell");
    PLAT_CLASS_NAME("KXJHGiftMenuCell")
    // The tier activities ("3", "4", "5") show a down arrow after their name.
    void bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path) override;
    void setSelected(bool selected, bool animated = false) override;
};

class KXJHGiftsMenuController : public KXJHMenuTableController {
public:
    KXJHGiftsMenuController();
    PLAT_CLASS_NAME("KXJHGiftsMenuController")
    void viewDidLoad() override;

    // The menu's expanded flag: a tap on the selected row flips it, a tap on another row sets it.
    bool isExpand() const { return isExpand_; }

protected:
    // Expands or collapses, and keeps the flag and (when expanded) the row's rectangle in the
    // window's coordinates on the tapped item.
    void willSelectTappedEntry(const plat::IndexPath& path) override;

private:
    bool isExpand_ = false;
};

// ---- Tier sub-menu ---------------------------------------------------------------------------------

class KXJHMenuSubViewCell : public plat::TableViewCell {
public:
    explicit KXJHMenuSubViewCell(std::string reuseIdentifier = "KXJHMenuSubViewCell");
    PLAT_CLASS_NAME("KXJHMenuSubViewCell")

    std::shared_ptr<plat::ImageView> bgImage();
    std::shared_ptr<plat::Label> label();
    const std::string& menu_id() const { return menu_id_; }

    // The tier's title; a locked tier (`is_open` 0) shows a lock before it.
    void binData(const List& tier, const std::string& menuId);
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<plat::ImageView> bgImage_;
    std::shared_ptr<plat::Label> label_;
    std::string menu_id_;
};

class KXJHMenuSubView : public plat::TableView, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    // Plain style, zero frame, set up and its own data source and delegate.
    static std::shared_ptr<KXJHMenuSubView> create();
    KXJHMenuSubView();
    PLAT_CLASS_NAME("KXJHMenuSubView")

    const std::shared_ptr<Menu_Info>& menuInfo() const { return menuInfo_; }
    const std::shared_ptr<KXJHMenuItem>& item() const { return item_; }
    void setSelectBlock(KXJHSelectBlock block) { selectBlock_ = std::move(block); }

    // Stores the tiers and the menu row; a non-empty list is reloaded and `index` selected (scrolled
    // to the top) on the main queue. The select block is not called.
    void setMenuInfoModel(std::shared_ptr<Menu_Info> info, std::shared_ptr<KXJHMenuItem> item, long index);

    long numberOfRowsInSection(plat::TableView&, long) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    void didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath path) override;

private:
    std::shared_ptr<Menu_Info> menuInfo_;
    std::shared_ptr<KXJHMenuItem> item_;
    KXJHSelectBlock selectBlock_;
};
