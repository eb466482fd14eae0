// The cabinet's reply rule: which lists show the notice, and where the selection lands.
#include <gtest/gtest.h>

#include <optional>

#include "props/activities/cabinet/cabinet_logic.h"

namespace {

// An empty `selected` means that nothing is selected yet, which is not the same as index 0. The
// name is printed with a failing row.
struct Row {
    const char* name;
    std::size_t items;
    std::optional<std::size_t> selected;
    KXJHCabinetShow expected;
};

TEST(CabinetLogic, EndedListsAndSelection) {
    // The limit is four buttons, so five items end the list. With three items the last index is 2,
    // so a selection of 3 falls back to 0.
    const Row rows[] = {
        {"empty list ends", 0, 0, {true, 0}},
        {"five items overflow the four buttons", 5, 2, {true, 0}},
        {"one item, nothing selected yet", 1, std::nullopt, {false, 0}},
        {"selection kept", 4, 3, {false, 3}},
        {"list shrank below the selection", 2, 3, {false, 0}},
        {"selection at the new end is gone", 3, 3, {false, 0}},
        {"selection inside the shorter list", 3, 2, {false, 2}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KXJHCabinetRule(row.items, 4, row.selected), row.expected) << row.name;
    }
}

}  // namespace
