#pragma once
// What the resource cabinet shows for a reply: the ended notice or the items, and which item is
// selected. Pure; any thread.
#include <cstddef>
#include <optional>

struct KXJHCabinetShow {
    bool ended = true;
    std::size_t selected = 0;
    friend bool operator==(const KXJHCabinetShow&, const KXJHCabinetShow&) = default;
};

// `items` listed (one to `capacity` show, none or more show the notice); the selection kept from
// the last bind, which gives way to the first item when the list shrank below it.
KXJHCabinetShow KXJHCabinetRule(std::size_t items, std::size_t capacity, std::optional<std::size_t> selected);
