#pragma once
// The user centre's list rows are nibs of the account resource bundle: a table registers a nib
// for a reuse identifier and gets the nib's cell, carrying that identifier, on every dequeue.
// Text of a row dictionary's value: absent or null values read as the empty text. Main thread.
#include <memory>
#include <string>

#include "account/kit/derir_scenes.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "platform/foundation/json.h"
#include "platform/ui/dropdown_menu.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace TNListCells {

template <class Cell>
void registerNib(plat::TableView& table, const std::string& nibName, const std::string& identifier) {
    table.registerClass(
        [nibName](const std::string& reuse) -> std::shared_ptr<plat::TableViewCell> {
            auto cell = std::dynamic_pointer_cast<Cell>(DERIRScenes::sharedInstance().loadNib(nibName));
            if (!cell) cell = std::make_shared<Cell>();
            cell->setReuseIdentifier(reuse);
            return cell;
        },
        identifier);
}

// A list row's look: clear behind its content, no highlight on a tap.
inline void clearRow(plat::TableViewCell& cell) {
    cell.setBackgroundColor(plat::Color::clear());
    cell.contentView()->setBackgroundColor(plat::Color::clear());
    cell.setSelectionStyle(plat::TableViewCellSelectionStyle::None);
}

// A label in the system font of `size` and `weight`, drawn in a hex colour.
inline std::shared_ptr<plat::Label> label(double size, plat::FontWeight weight, const char* colour) {
    auto l = std::make_shared<plat::Label>();
    l->setFont(plat::Font::systemFont(size, weight));
    l->setTextColor(UIColorRQExtention::colorWithHexString(colour));
    return l;
}

// A table whose data source and delegate are the page (held weakly).
template <class Page>
std::shared_ptr<plat::TableView> tableOf(Page& page) {
    auto table = std::make_shared<plat::TableView>();
    auto self = std::dynamic_pointer_cast<Page>(page.shared_from_this());
    table->setDataSource(std::weak_ptr<plat::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<plat::TableViewDelegate>(self));
    return table;
}

// The centre's filter drop-down: a bold dark-grey title left in the control, the turning arrow,
// centred options of 12 pt; the page is its data source and delegate (held weakly).
template <class Page>
std::shared_ptr<plat::DropdownMenu> filterMenu(Page& page, const plat::Rect& frame, const std::string& title,
                                               const plat::Color& optionsBackground, const plat::Color& separator) {
    auto menu = std::make_shared<plat::DropdownMenu>(frame);
    auto self = page.shared_from_this();
    menu->setDataSource(std::dynamic_pointer_cast<plat::DropdownMenuDataSource>(self));
    menu->setDelegate(std::dynamic_pointer_cast<plat::DropdownMenuDelegate>(self));
    menu->setBackgroundColor(plat::Color::clear());
    menu->setTitle(title);
    menu->setTitleFont(plat::Font::boldSystemFont(12));
    menu->setTitleColor(plat::Color::darkGray());
    menu->setTitleAlignment(plat::TextAlignment::Left);
    menu->setTitleEdgeInsets({0, 15, 0, 0});
    menu->setRotateIcon(UIImageTNColor::sdkImageNamed("tn_tab_autoArrow.png"), {15, 15});
    menu->setOptionFont(plat::Font::systemFont(12));
    menu->setOptionTextColor(plat::Color::darkGray());
    menu->setOptionTextAlignment(plat::TextAlignment::Center);
    menu->setOptionsBackgroundColor(optionsBackground);
    menu->setOptionSeparatorColor(separator);
    menu->setOptionIconSize({1, 1});
    return menu;
}

inline std::string text(const plat::Json& row, const char* key) {
    return row.is_object() ? plat::stringAt(row, key).value_or("") : std::string();
}

// Booleans as the platform reads them from JSON: true, non-zero numbers and numeric texts.
inline bool flag(const plat::Json& row, const char* key) {
    return row.is_object() && plat::boolAt(row, key).value_or(false);
}

}  // namespace TNListCells
