#pragma once
// The user centre's list rows are nibs of the account resource bundle: a table registers a nib
// for a reuse identifier and gets the nib's cell, carrying that identifier, on every dequeue.
// Text of a row dictionary's value: absent or null values read as the empty text. Main thread.
#include <memory>
#include <string>

#include "account/core/kit/derir_scenes.h"
#include "platform/foundation/json.h"
#include "platform/ui/table_view.h"

namespace TNListCells {

template <class Cell>
void registerNib(plat::TableView& table, const std::string& nibName, const std::string& identifier) {
    table.registerClass(
        [nibName](const std::string& reuse) -> std::shared_ptr<plat::TableViewCell> {
            auto cell = std::dynamic_pointer_cast<Cell>(DERIRScenes::shared().loadNib(nibName));
            if (!cell) cell = std::make_shared<Cell>();
            cell->setReuseIdentifier(reuse);
            return cell;
        },
        identifier);
}

inline std::string text(const plat::Json& row, const char* key) {
    return row.is_object() ? plat::stringAt(row, key).value_or("") : std::string();
}

// Booleans as the platform reads them from JSON: true, non-zero numbers and numeric texts.
inline bool flag(const plat::Json& row, const char* key) {
    return row.is_object() && plat::boolAt(row, key).value_or(false);
}

}  // namespace TNListCells
