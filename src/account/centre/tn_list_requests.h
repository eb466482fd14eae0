#pragma once
// What the user centre's pages share around their requests: the game and player keys most of
// them post, the acceptance of a reply and the toasts of a refused or lost request. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/share_vale.h"
#include "account/kit/dwo_message.h"
#include "platform/foundation/json.h"
#include "platform/ui/view.h"

namespace TNListRequests {

inline constexpr const char* kServerError = "服务器错误";

// "username", "gid", "cpsId", "appid" in that order; an absent value posts as the empty text.
inline plat::Json gameParams() {
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->userName(), "username");
    setObjectForField(p, store->gameID(), "gid");
    setObjectForField(p, store->chanelid(), "cpsId");
    setObjectForField(p, store->appID(), "appid");
    return p;
}

// A reply the page acts on: an object whose "a" is 1.
inline bool accepted(const std::optional<plat::Json>& reply) {
    return reply && reply->is_object() && plat::int64At(*reply, "a") == 1;
}

// A refused reply's message ("b") over `view`; `otherwise` when the reply is not an object.
inline void showRefusal(const std::optional<plat::Json>& reply, const std::shared_ptr<plat::View>& view,
                        const std::optional<std::string>& otherwise = std::nullopt) {
    DWOMessage::showMessage(reply && reply->is_object() ? plat::stringAt(*reply, "b") : otherwise, view);
}

// A lost request: the server error over `view`.
inline void showServerError(const std::shared_ptr<plat::View>& view) {
    DWOMessage::showMessage(std::string(kServerError), view);
}

}  // namespace TNListRequests
