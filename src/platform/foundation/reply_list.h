#pragma once
// The rows a screen takes from a list in a reply: the same bound as a model list
// (kModelListLimit), so a hostile reply cannot make a table of a hundred thousand rows.
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/model.h"

namespace plat {

// How many entries of `list` a screen takes; a longer list is logged once.
inline std::size_t replyListLength(const Json& list) { return detail::listLengthToRead(list); }

// Appends the entries of `list` a screen takes to `rows` (nothing when `list` is no array).
inline void appendReplyList(const Json& list, std::vector<Json>& rows) {
    if (!list.is_array()) return;
    const auto n = static_cast<std::ptrdiff_t>(replyListLength(list));
    rows.insert(rows.end(), list.begin(), std::next(list.begin(), n));
}

}  // namespace plat
