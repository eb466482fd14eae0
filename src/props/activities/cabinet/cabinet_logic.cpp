/*
 * Picks between the ended notice and the items, and turns a missing or out-of-range selection into
 * index 0.
 */
#include "props/activities/cabinet/cabinet_logic.h"

KXJHCabinetShow KXJHCabinetRule(std::size_t items, std::size_t capacity, std::optional<std::size_t> selected) {
    KXJHCabinetShow show;
    show.ended = items == 0 || items > capacity;
    if (show.ended) return show;
    show.selected = selected && *selected < items ? *selected : 0;
    return show;
}
