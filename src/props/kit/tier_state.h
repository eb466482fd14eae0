#pragma once
// The state of a control on a tier or tile (shown, live or spent, its title) and the tier lookup
// the tiered pages share. Pure; any thread.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

enum class KXJHButtonLook {
    Live,   // normal art, interaction on, outlined white title
    Spent,  // disabled art, interaction off, plain brown title
};

struct KXJHTierButton {
    bool shown = false;
    KXJHButtonLook look = KXJHButtonLook::Spent;
    std::string title;
    friend bool operator==(const KXJHTierButton&, const KXJHTierButton&) = default;
};

// The tier at `index`; a remembered index beyond a list that shrank (or below 0) gives tier 0;
// null for an empty list.
template <class Tier>
long KXJHTierIndex(const std::vector<std::shared_ptr<Tier>>& list, long index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? index : 0;
}
template <class Tier>
std::shared_ptr<Tier> KXJHTierAt(const std::vector<std::shared_ptr<Tier>>& list, long index) {
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(KXJHTierIndex(list, index))];
}
